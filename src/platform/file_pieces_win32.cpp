#include <windows.h>

#include <memory>

#include "held_file.h"
#include "platform/file_pieces.h"
#include "platform/win32_error.h"
#include "system_handle.h"
#include "wide_text.h"

namespace terazi {

Status ReadFileInPieces(const std::string& native_path,
                        unsigned long long max_bytes,
                        const std::function<Status(std::string_view)>& take,
                        SmallFileProblem* problem, HeldFileWait held) {
  *problem = SmallFileProblem::kNone;
  const std::wstring path = WideFromUtf8(native_path);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *problem = SmallFileProblem::kFolder;
    return Status::Error("a folder");
  }
  // Every sharing, so that the read stands in no other program's way:
  // delete sharing lets a program save the file with ReplaceFileW, which
  // opens the file it replaces for deletion, while it is read.
  HANDLE h = INVALID_HANDLE_VALUE;
  const auto open = [&]() -> DWORD {
    h = CreateFileW(path.c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    return h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  };
  const bool wait = held == HeldFileWait::kBriefly;
  const DWORD err = wait ? RetryWhileHeld(open) : open();
  if (err != 0) {
    // A hold that was waited out and stood is no longer a moment's.
    *problem = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND
                   ? SmallFileProblem::kMissing
               : !wait && (err == ERROR_SHARING_VIOLATION ||
                           err == ERROR_LOCK_VIOLATION)
                   ? SmallFileProblem::kHeld
                   : SmallFileProblem::kUnreadable;
    return HeldFileStatus(err);
  }
  const UniqueHandle file(h);
  // A pipe or a device (a console, a port) is no file to read.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    *problem = SmallFileProblem::kNotRegular;
    return Status::Error("not a regular file");
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size)) {
    *problem = SmallFileProblem::kUnreadable;
    return LastErrorStatus("");
  }
  if (static_cast<unsigned long long>(size.QuadPart) > max_bytes) {
    *problem = SmallFileProblem::kTooLarge;
    return Status::Error("too large");
  }
  const std::unique_ptr<char[]> buffer(new char[kFilePieceBytes]);
  unsigned long long got = 0;
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h, buffer.get(), static_cast<DWORD>(kFilePieceBytes), &n,
                  nullptr)) {
      const DWORD err = GetLastError();
      *problem = err == ERROR_LOCK_VIOLATION || err == ERROR_SHARING_VIOLATION
                     ? SmallFileProblem::kHeld
                     : SmallFileProblem::kUnreadable;
      return HeldFileStatus(err);
    }
    if (n == 0) return Status();
    got += n;
    // A file that grows while it is read is cut off where it passes the
    // bound, as one that was that large to begin with.
    if (got > max_bytes) {
      *problem = SmallFileProblem::kTooLarge;
      return Status::Error("too large");
    }
    const Status s = take(std::string_view(buffer.get(), n));
    if (!s.ok()) return s;
  }
}

}  // namespace terazi
