#include "platform/small_file.h"

namespace terazi {

Status SmallFileTooLarge(size_t max_bytes, SmallFileProblem* problem) {
  *problem = SmallFileProblem::kTooLarge;
  return Status::Error("larger than " + std::to_string(max_bytes) + " bytes");
}

Status FinishSmallFileRead(size_t got, size_t max_bytes, std::string* bytes,
                           SmallFileProblem* problem) {
  if (got > max_bytes) {
    bytes->clear();
    return SmallFileTooLarge(max_bytes, problem);
  }
  bytes->resize(got);
  bytes->shrink_to_fit();
  *problem = SmallFileProblem::kNone;
  return Status();
}

}  // namespace terazi
