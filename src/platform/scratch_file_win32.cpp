#include <windows.h>

#include <string>

#include "platform/scratch_file.h"
#include "platform/win32_error.h"

namespace terazi {

Status ScratchFile::Create() {
  // The user's temporary folder, which every user may write (msvcrt's
  // tmpfile() writes to the drive's root, which needs an administrator).
  wchar_t folder[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return LastErrorStatus("");
  wchar_t name[MAX_PATH];
  if (GetTempFileNameW(folder, L"tra", 0, name) == 0) {
    return LastErrorStatus("");
  }
  // GetTempFileNameW made the file, empty and closed; opened again without
  // sharing and deleted when closed, or when the process ends however it
  // ends.
  HANDLE h = CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const Status s = LastErrorStatus("");
    DeleteFileW(name);
    return s;
  }
  file_ = UniqueHandle(h);
  return Status();
}

Status ScratchFile::Write(std::string_view bytes) {
  // Appended at the end whatever a read moved the file pointer to.
  LARGE_INTEGER end = {};
  if (!SetFilePointerEx(file_.get(), end, nullptr, FILE_END)) {
    return LastErrorStatus("");
  }
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000
                            ? 0x40000000
                            : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr)) {
      return LastErrorStatus("");
    }
    bytes.remove_prefix(written);
  }
  return Status();
}

Status ScratchFile::ReadAt(unsigned long long offset, char* buffer, size_t size,
                           size_t* read) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file_.get(), at, nullptr, FILE_BEGIN)) {
    return LastErrorStatus("");
  }
  DWORD n = 0;
  if (!ReadFile(file_.get(), buffer, static_cast<DWORD>(size), &n, nullptr)) {
    return LastErrorStatus("");
  }
  *read = n;
  return Status();
}

}  // namespace terazi
