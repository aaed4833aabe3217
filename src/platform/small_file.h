// Reading a small file that another program keeps, such as a settings file,
// without trusting what stands at its path.
#ifndef TERAZI_PLATFORM_SMALL_FILE_H_
#define TERAZI_PLATFORM_SMALL_FILE_H_

#include <cstddef>
#include <functional>
#include <string>

#include "platform/status.h"

namespace terazi {

// What stood in the way of reading a small file.
enum class SmallFileProblem {
  kNone,
  kMissing,     // nothing at the path (or a folder on the way is missing)
  kFolder,      // a folder
  kNotRegular,  // a FIFO, a device, a socket: nothing to read whole
  kTooLarge,    // more than the bytes asked for
  kUnreadable,  // the system refused (the Status says why)
  kHeld,        // another program's lock or open without sharing refused the
                // read itself (Windows; the Status says which)
};

// Reads the whole file at `native_path` (links followed) when it is a
// regular file of at most `max_bytes` bytes. Never waits on what stands at
// the path: a FIFO or a device is reported at once, without being read. On
// Windows a file that another program holds open without sharing is waited
// for, about 2 s in all, before it counts as unreadable. On failure `bytes`
// is empty, `*problem` says why and the Status carries the system's reason,
// on Windows with its cause where that tells what to mend (a file still held
// by another program, kHeld; an access denied, kAccessDenied).
Status ReadSmallFile(const std::string& native_path, size_t max_bytes,
                     std::string* bytes, SmallFileProblem* problem);

// How long, in all, ReadSettledSmallFile reads a file again.
constexpr int kSettleWaitMs = 1000;

// Reads like ReadSmallFile, for a file that another program may be saving in
// place, or by deleting it and renaming a new one into place, while it is
// read: a read whose bytes `usable` refuses (the file caught half-written, or
// emptied before it is written again), that ends in kHeld, or that finds no
// file in a folder that stands, is made again after short waits (the first a
// few milliseconds, the longest 100 ms), for about kSettleWaitMs in all,
// besides what ReadSmallFile itself waits. Then the last read stands as it
// is. Any other failure (no folder for the file, a folder at the path, ...)
// stands at once. A read that is usable at once costs nothing more. When the
// result is a success, the last call of `usable` was given its bytes.
Status ReadSettledSmallFile(
    const std::string& native_path, size_t max_bytes,
    const std::function<bool(const std::string&)>& usable, std::string* bytes,
    SmallFileProblem* problem);

// The system parts of ReadSettledSmallFile (small_file_posix.cpp,
// small_file_win32.cpp): a clock in milliseconds that only goes forward, and
// a pause.
unsigned long long SmallFileClockMs();
void SmallFilePause(int milliseconds);

// Whether anything (file, folder, ...) stands at `native_path`; false also
// when the system cannot tell.
bool PathExists(const std::string& native_path);

// Whether the folder that holds, or would hold, the file at `native_path`
// stands as a folder (links followed); false also when the system cannot
// tell.
bool FolderOfFileExists(const std::string& native_path);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_SMALL_FILE_H_
