#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/progress.h"

namespace terazi {
namespace {

// One line on standard error when a user watches it on a terminal; a
// terminal keeps what was written, so the result simply follows it.
class TerminalLine : public ProgressWatch::Sign {
 public:
  TerminalLine(const std::string& text, std::condition_variable* changed)
      : text_(text), changed_(changed) {}

  void Show() override {
    if (!isatty(STDERR_FILENO)) return;
    std::string line = text_;
    for (char& c : line) {
      if (c == '\n') c = ' ';
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }

  void Hide() override {}

  void Wait(std::unique_lock<std::mutex>* lock,
            WatchClock::time_point until) override {
    // A time this far off overflows the library's conversion to the
    // system clock: nothing is due, and only a change wakes the thread.
    if (until == WatchClock::time_point::max()) {
      changed_->wait(*lock);
    } else {
      changed_->wait_until(*lock, until);
    }
  }

  std::function<void()> Waker() override { return nullptr; }

 private:
  const std::string text_;
  std::condition_variable* changed_;
};

}  // namespace

std::unique_ptr<ProgressWatch::Sign> ProgressWatch::MakeSign() {
  return std::make_unique<TerminalLine>(text_, &changed_);
}

bool ReleaseDriverConnections() {
  const long open_max = sysconf(_SC_OPEN_MAX);
  const int last =
      static_cast<int>(std::min<long>(open_max > 0 ? open_max : 1024, 65536));
  bool released = false;
  for (int fd = 0; fd < last; ++fd) {
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 ||
        type != SOCK_STREAM) {
      continue;
    }
    sockaddr_storage peer = {};
    length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        (peer.ss_family != AF_INET && peer.ss_family != AF_INET6)) {
      continue;
    }
    // The descriptor stays the driver's to close; only its traffic ends.
    if (shutdown(fd, SHUT_RDWR) == 0) released = true;
  }
  return released;
}

void EndProcessNow(int status) {
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace terazi
