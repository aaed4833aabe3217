#include "platform/small_file.h"

#include <string_view>

#include "platform/file_pieces.h"

namespace terazi {

Status ReadSmallFile(const std::string& native_path, size_t max_bytes,
                     std::string* bytes, SmallFileProblem* problem) {
  bytes->clear();
  // The program that keeps the file may hold it for a moment (saving it),
  // and so may a scanner: that is waited for, a missing file is not.
  const Status s = ReadFileInPieces(
      native_path, max_bytes,
      [bytes](std::string_view piece) {
        bytes->append(piece);
        return Status();
      },
      problem, HeldFileWait::kBriefly);
  if (s.ok()) {
    bytes->shrink_to_fit();
    return s;
  }
  bytes->clear();
  if (*problem == SmallFileProblem::kTooLarge) {
    return Status::Error("larger than " + std::to_string(max_bytes) + " bytes");
  }
  return s;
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
