/*
 * Passes paths through unchanged and reads a whole file into a string in 64 KiB reads.
 */
#include <windows.h>

#include <string>

#include "platform/file.h"
#include "platform/win32_error.h"
#include "system_handle.h"
#include "wide_text.h"

namespace terazi {

std::string NativePath(const std::string& windows_path) { return windows_path; }

Status ReadFileContents(const std::string& native_path, std::string* bytes) {
  // Cleared first, so a failed open leaves it empty.
  bytes->clear();
  // Others may read and write the file meanwhile, but without delete sharing, their opens to
  // delete or replace it fail.
  const UniqueHandle file(
      CreateFileW(WideFromUtf8(native_path).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return LastErrorStatus("");
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buf, sizeof buf, &n, nullptr))
      return LastErrorStatus("");
    if (n == 0) break;
    bytes->append(buf, n);
  }
  return Status();
}

}  // namespace terazi
