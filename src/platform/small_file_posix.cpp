#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/small_file.h"
#include "system_handle.h"

namespace terazi {

Status ReadSmallFile(const std::string& native_path, size_t max_bytes,
                     std::string* bytes, SmallFileProblem* problem) {
  bytes->clear();
  // Without O_NONBLOCK opening a FIFO waits for a writer, for ever.
  const UniqueFd file(::open(native_path.c_str(),
                             O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  const int fd = file.get();
  if (!file.valid()) {
    const int err = errno;
    *problem = err == ENOENT || err == ENOTDIR ? SmallFileProblem::kMissing
                                               : SmallFileProblem::kUnreadable;
    return ErrnoStatus("", err);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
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
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
    return SmallFileTooLarge(max_bytes, problem);
  }
  StartSmallFileRead(static_cast<size_t>(st.st_size), bytes);
  size_t got = 0;
  while (RoomForSmallFileRead(got, max_bytes, bytes)) {
    const ssize_t n = ::read(fd, &(*bytes)[got], bytes->size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      bytes->clear();
      *problem = SmallFileProblem::kUnreadable;
      return ErrnoStatus("", err);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return FinishSmallFileRead(got, max_bytes, bytes, problem);
}

unsigned long long SmallFileClockMs() {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned long long>(now.tv_sec) * 1000 +
         static_cast<unsigned long long>(now.tv_nsec) / 1000000;
}

void SmallFilePause(int milliseconds) {
  struct timespec left;
  left.tv_sec = milliseconds / 1000;
  left.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool PathExists(const std::string& native_path) {
  struct stat st;
  return ::stat(native_path.c_str(), &st) == 0;
}

bool FolderOfFileExists(const std::string& native_path) {
  const size_t slash = native_path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                          : native_path.substr(0, slash);
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace terazi
