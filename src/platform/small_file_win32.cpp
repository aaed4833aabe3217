#include <windows.h>

#include <string>

#include "platform/small_file.h"
#include "wide_text.h"

namespace terazi {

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
