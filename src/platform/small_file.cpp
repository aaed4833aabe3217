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

Status ReadSettledSmallFile(
    const std::string& native_path, size_t max_bytes,
    const std::function<bool(const std::string&)>& usable, std::string* bytes,
    SmallFileProblem* problem) {
  const unsigned long long start = SmallFileClockMs();
  int wait = 5;
  for (;;) {
    const Status s = ReadSmallFile(native_path, max_bytes, bytes, problem);
    // A missing file is looked for again only where its folder stands: a
    // folder that is not there is not saved into in a moment.
    const bool again = s.ok() ? !usable(*bytes)
                              : *problem == SmallFileProblem::kHeld ||
                                    (*problem == SmallFileProblem::kMissing &&
                                     FolderOfFileExists(native_path));
    if (!again) return s;
    const unsigned long long spent = SmallFileClockMs() - start;
    if (spent >= kSettleWaitMs) return s;
    const int left = static_cast<int>(kSettleWaitMs - spent);
    SmallFilePause(wait < left ? wait : left);
    // Waits that grow past the time a save takes, yet are never all in step
    // with a program that saves over and over.
    wait = wait * 2 > 100 ? 100 : wait * 2;
  }
}

}  // namespace terazi
