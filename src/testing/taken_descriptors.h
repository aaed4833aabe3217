// Linux tests only: a process that the system refuses any new descriptor
// (EMFILE, its own refusal), from a chosen moment on.
#ifndef TERAZI_TESTING_TAKEN_DESCRIPTORS_H_
#define TERAZI_TESTING_TAKEN_DESCRIPTORS_H_

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace terazi {

// Made, it takes every free descriptor number below kFloor, so that what
// the process opens next gets a number at or above it. Refuse() then lowers
// the process's limit of descriptors to kFloor: from then on no open finds
// a number it may use, not even one that a close above kFloor gave back.
// The limit and the numbers are given back when it is destroyed. One at a
// time, on a process with no other thread opening files meanwhile.
class TakenDescriptors {
 public:
  static constexpr int kFloor = 64;

  TakenDescriptors() {
    if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) {
      why_ = std::string("getrlimit: ") + std::strerror(errno);
      return;
    }
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null < 0) {
      why_ = std::string("/dev/null: ") + std::strerror(errno);
      return;
    }
    for (int fd = 0; fd < kFloor; ++fd) {
      if (fd == null || ::fcntl(fd, F_GETFD) != -1) continue;
      if (::dup2(null, fd) != fd) {
        why_ = std::string("dup2: ") + std::strerror(errno);
        break;
      }
      taken_.push_back(fd);
    }
    if (null >= kFloor) {
      ::close(null);
    } else {
      taken_.push_back(null);
    }
  }

  ~TakenDescriptors() {
    if (lowered_) (void)::setrlimit(RLIMIT_NOFILE, &saved_);
    for (int fd : taken_) ::close(fd);
  }

  TakenDescriptors(const TakenDescriptors&) = delete;
  TakenDescriptors& operator=(const TakenDescriptors&) = delete;

  // Lowers the limit; false, with why(), when the numbers could not all be
  // taken or the limit not lowered.
  bool Refuse() {
    if (!why_.empty()) return false;
    struct rlimit lowered = saved_;
    lowered.rlim_cur = kFloor;
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) {
      why_ = std::string("setrlimit: ") + std::strerror(errno);
      return false;
    }
    lowered_ = true;
    return true;
  }

  // Gives the limit back before destruction, so that the test can read its
  // files.
  void Restore() {
    if (lowered_) (void)::setrlimit(RLIMIT_NOFILE, &saved_);
    lowered_ = false;
  }

  const std::string& why() const { return why_; }

 private:
  struct rlimit saved_ = {};
  std::vector<int> taken_;
  bool lowered_ = false;
  std::string why_;
};

}  // namespace terazi

#endif  // TERAZI_TESTING_TAKEN_DESCRIPTORS_H_
