/*
 * Maps Windows paths onto the Wine prefix's folders and reads a whole file into a string.
 * NativePath comes first, so "C:\aktar\TERAZI.txt" becomes "<prefix>/drive_c/aktar/TERAZI.txt",
 * which ReadFileContents then opens.
 */
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/file.h"
#include "system_handle.h"

namespace terazi {
namespace {

// Uses WINEPREFIX when it is set and non-empty. Otherwise it takes HOME, then the password entry's
// home directory, and adds "/.wine"; with no home at all the result is "/.wine".
std::string WinePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix != nullptr && *prefix != '\0') return prefix;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* pw = getpwuid(getuid());
    home = pw != nullptr ? pw->pw_dir : "";
  }
  return std::string(home) + "/.wine";
}

}  // namespace

std::string NativePath(const std::string& windows_path) {
  std::string rest = windows_path;
  std::string base;
  if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) &&
      rest[1] == ':') {
    const char drive =
        static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
    base = WinePrefix() + (drive == 'c'
                               ? std::string("/drive_c")
                               : std::string("/dosdevices/") + drive + ":");
    rest = rest.substr(2);
    // Only a drive-relative path such as "D:x" lacks a separator here, and it becomes
    // "<prefix>/dosdevices/d:/x".
    if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') base += '/';
  }
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return base + rest;
}

Status ReadFileContents(const std::string& native_path, std::string* bytes) {
  bytes->clear();
  const UniqueFd file(::open(native_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return ErrnoStatus("", errno);
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(file.get(), buf, sizeof buf);
    if (n < 0) {
      // A read cut short by a signal is retried instead of failed.
      if (errno == EINTR) continue;
      return ErrnoStatus("", errno);
    }
    if (n == 0) break;
    bytes->append(buf, static_cast<size_t>(n));
  }
  return Status();
}

}  // namespace terazi
