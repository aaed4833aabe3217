/*
 * Reads a file in pieces on POSIX. It opens the file without blocking, then uses fstat on the
 * opened descriptor to learn its kind and size. It reads kFilePieceBytes at a time into one heap
 * buffer and hands each piece to `take`, setting *problem for each failure of its own. The wait
 * for a held file is ignored here.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/file_pieces.h"
#include "system_handle.h"

namespace terazi {

Status ReadFileInPieces(const std::string& native_path,
                        unsigned long long max_bytes,
                        const std::function<Status(std::string_view)>& take,
                        SmallFileProblem* problem, HeldFileWait /*held*/) {
  *problem = SmallFileProblem::kNone;
  // Without O_NONBLOCK opening a FIFO waits for a writer, for ever.
  const UniqueFd file(::open(native_path.c_str(),
                             O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  // ENOENT and ENOTDIR mean nothing stands at the path (kMissing); any other open error is
  // kUnreadable.
  if (!file.valid()) {
    const int err = errno;
    *problem = err == ENOENT || err == ENOTDIR ? SmallFileProblem::kMissing
                                               : SmallFileProblem::kUnreadable;
    return ErrnoStatus("", err);
  }
  struct stat st;
  // fstat checks what was actually opened, not the path again.
  if (::fstat(file.get(), &st) != 0) {
    *problem = SmallFileProblem::kUnreadable;
    return ErrnoStatus("", errno);
  }
  if (S_ISDIR(st.st_mode)) {
    *problem = SmallFileProblem::kFolder;
    return Status::Error("a folder");
  }
  if (!S_ISREG(st.st_mode)) {
    *problem = SmallFileProblem::kNotRegular;
    return Status::Error("not a regular file");
  }
  // The size is checked before any byte is handed over.
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    *problem = SmallFileProblem::kTooLarge;
    return Status::Error("too large");
  }
  const std::unique_ptr<char[]> buffer(new char[kFilePieceBytes]);
  unsigned long long got = 0;
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer.get(), kFilePieceBytes);
    if (n < 0) {
      // A read interrupted by a signal is retried.
      if (errno == EINTR) continue;
      *problem = SmallFileProblem::kUnreadable;
      return ErrnoStatus("", errno);
    }
    // A read of 0 bytes is end of file: everything has been handed over.
    if (n == 0) return Status();
    got += static_cast<unsigned long long>(n);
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
