// Files by Windows path: where they stand on this platform, and read whole.
// OutputFolder (output_folder.h) writes them whole or not at all.
#ifndef TERAZI_PLATFORM_FILE_H_
#define TERAZI_PLATFORM_FILE_H_

#include <string>

#include "platform/status.h"

namespace terazi {

// The path this platform opens for a Windows path such as
// "C:\aktar\TERAZI.txt". On Windows it is the path itself. Elsewhere drive C
// is the Wine prefix's drive_c ($WINEPREFIX, or ~/.wine when unset), other
// drive letters its dosdevices, and backslashes become slashes; letter case
// stays as written. A path without a drive is only given slashes.
std::string NativePath(const std::string& windows_path);

// The new file that replaces the file at `native_path` while it is written:
// beside it, named after it and this program, the same for every run
// ("TERAZI.txt" gets "TERAZI.txt.terazi-aktar.tmp"), so that a user sees
// whose it is and the next run finds what an interrupted one left.
std::string TemporaryPathFor(const std::string& native_path);

// Reads the whole file. Errors carry only the reason; callers name the file.
Status ReadFileContents(const std::string& native_path, std::string* bytes);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_FILE_H_
