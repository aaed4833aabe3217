// A POSIX file descriptor owned by one object and closed with it.
#ifndef TERAZI_PLATFORM_POSIX_SYSTEM_HANDLE_H_
#define TERAZI_PLATFORM_POSIX_SYSTEM_HANDLE_H_

#include <unistd.h>

#include <utility>

namespace terazi {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }

  // Closes the descriptor, if any; a failure of the close is not looked at.
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Closes the descriptor and returns close()'s result, for a caller to
  // whom its failure matters (a written file's last error may show there).
  int Close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_ = -1;
};

// The handle type of this system.
using SystemHandle = UniqueFd;

}  // namespace terazi

#endif  // TERAZI_PLATFORM_POSIX_SYSTEM_HANDLE_H_
