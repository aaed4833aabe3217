#include <windows.h>

#include <string>

#include "held_file.h"
#include "platform/small_file.h"
#include "platform/win32_error.h"
#include "system_handle.h"
#include "wide_text.h"

namespace terazi {

Status ReadSmallFile(const std::string& native_path, size_t max_bytes,
                     std::string* bytes, SmallFileProblem* problem) {
  bytes->clear();
  const std::wstring path = WideFromUtf8(native_path);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    *problem = SmallFileProblem::kFolder;
    return Status::Error("a folder");
  }
  // The program that keeps the file may hold it for a moment (saving it),
  // and so may a scanner: that is waited for, a missing file is not. Delete
  // sharing lets a program save it with ReplaceFileW, which opens the file
  // it replaces for deletion, while it is read.
  HANDLE h = INVALID_HANDLE_VALUE;
  const DWORD err = RetryWhileHeld([&]() -> DWORD {
    h = CreateFileW(path.c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  });
  if (err != 0) {
    *problem = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND
                   ? SmallFileProblem::kMissing
                   : SmallFileProblem::kUnreadable;
    return HeldFileStatus(err);
  }
  const UniqueHandle file(h);

  // A pipe or a device (a console, a port) is nothing to read whole.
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
    return SmallFileTooLarge(max_bytes, problem);
  }
  StartSmallFileRead(static_cast<size_t>(size.QuadPart), bytes);
  size_t got = 0;
  while (RoomForSmallFileRead(got, max_bytes, bytes)) {
    const size_t left = bytes->size() - got;
    const DWORD chunk =
        left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!ReadFile(h, &(*bytes)[got], chunk, &n, nullptr)) {
      const DWORD err = GetLastError();
      bytes->clear();
      // A range locked by the program that saves the file, or a handle
      // that shares no reading: over when the save is.
      *problem = err == ERROR_LOCK_VIOLATION || err == ERROR_SHARING_VIOLATION
                     ? SmallFileProblem::kHeld
                     : SmallFileProblem::kUnreadable;
      return HeldFileStatus(err);
    }
    if (n == 0) break;
    got += n;
  }
  return FinishSmallFileRead(got, max_bytes, bytes, problem);
}

unsigned long long SmallFileClockMs() { return GetTickCount64(); }

void SmallFilePause(int milliseconds) {
  Sleep(static_cast<DWORD>(milliseconds));
}

bool PathExists(const std::string& native_path) {
  return GetFileAttributesW(WideFromUtf8(native_path).c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

bool FolderOfFileExists(const std::string& native_path) {
  const size_t slash = native_path.find_last_of("\\/");
  // A file right under a drive's root, such as C:\x, is held by the root,
  // not by "C:", which names the drive's current folder.
  const std::string folder =
      slash == std::string::npos
          ? "."
          : native_path.substr(
                0, slash + (slash == 2 && native_path[1] == ':' ? 1 : 0));
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(folder).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace terazi
