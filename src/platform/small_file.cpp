#include "platform/small_file.h"

#include <algorithm>

namespace terazi {

Status SmallFileTooLarge(size_t max_bytes, SmallFileProblem* problem) {
  *problem = SmallFileProblem::kTooLarge;
  return Status::Error("larger than " + std::to_string(max_bytes) + " bytes");
}

void StartSmallFileRead(size_t stated_size, std::string* bytes) {
  bytes->resize(stated_size + 1);
}

bool RoomForSmallFileRead(size_t got, size_t max_bytes, std::string* bytes) {
  if (got < bytes->size()) return true;
  if (got > max_bytes) return false;
  bytes->resize(std::min(2 * got, max_bytes + 1));
  return true;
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
