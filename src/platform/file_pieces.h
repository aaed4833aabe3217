// Reading a file of any size in pieces, so that what it holds never has to
// fit in memory at once, without trusting what stands at its path.
#ifndef TERAZI_PLATFORM_FILE_PIECES_H_
#define TERAZI_PLATFORM_FILE_PIECES_H_

#include <functional>
#include <string>
#include <string_view>

#include "platform/small_file.h"
#include "platform/status.h"

namespace terazi {

// How many bytes ReadFileInPieces hands over at most at a time.
constexpr size_t kFilePieceBytes = 64 * 1024;

// What ReadFileInPieces does when another program holds the file open
// without sharing it (Windows): tell it at once (kHeld), or wait for it,
// about 2 s in all, as for a program that saves the file (then, still held,
// kUnreadable with the Status's cause kHeld).
enum class HeldFileWait { kNone, kBriefly };

// Hands the bytes of the file at `native_path` (links followed), in order
// and in pieces of at most kFilePieceBytes, to `take`, when it is a regular
// file of at most `max_bytes` bytes; stops at `take`'s first failure and
// returns it (`*problem` then kNone). Never waits: not on what stands at the
// path (a FIFO or a device is reported at once), and for a file another
// program holds only as `held` says. A file larger than `max_bytes`,
// by its size or by what it gave while it was read, is kTooLarge, told
// before its first byte where its size says so. The file is closed when it
// returns.
Status ReadFileInPieces(const std::string& native_path,
                        unsigned long long max_bytes,
                        const std::function<Status(std::string_view)>& take,
                        SmallFileProblem* problem,
                        HeldFileWait held = HeldFileWait::kNone);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_FILE_PIECES_H_
