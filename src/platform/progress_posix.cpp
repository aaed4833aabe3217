#include <unistd.h>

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

void EndProcessNow(int status) {
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace terazi
