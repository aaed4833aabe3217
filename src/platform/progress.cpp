#include "platform/progress.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace terazi {

WatchStep NextWatchStep(const WatchView& view, WatchClock::time_point now) {
  WatchStep step;
  if (view.closing) {
    step.kind = WatchStep::kStop;
    return step;
  }
  const bool watching = view.armed && !view.expired;
  if (watching && now >= view.deadline) {
    step.kind = WatchStep::kExpire;
    return step;
  }
  if (!view.shown && now >= view.show_at) {
    step.kind = WatchStep::kShow;
    return step;
  }
  if (!view.shown) step.until = view.show_at;
  if (watching) step.until = std::min(step.until, view.deadline);
  return step;
}

ProgressWatch::ProgressWatch(std::string text, WatchClock::duration show_after)
    : text_(std::move(text)) {
  view_.show_at = WatchClock::now() + show_after;
  // A run whose watch cannot start goes on unwatched, as it always did,
  // rather than not at all.
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error&) {
  }
}

ProgressWatch::~ProgressWatch() { Close(); }

void ProgressWatch::Arm(WatchClock::duration within,
                        std::function<void()> expired) {
  std::lock_guard<std::mutex> lock(mutex_);
  view_.armed = true;
  view_.expired = false;
  acted_ = false;
  returned_ = false;
  view_.deadline = WatchClock::now() + within;
  expired_ = std::move(expired);
  if (view_.deadline < sleeps_until_) {
    changed_.notify_all();
    if (wake_) wake_();
  }
}

bool ProgressWatch::Disarm() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The watchdog acting: the wait it gave up on is over for the run only
  // once it has. A call that returned while its connection was being
  // given up is all the watchdog waits for; once it runs `expired`, that
  // decides.
  if (view_.expired) {
    returned_ = true;
    changed_.notify_all();
  }
  changed_.wait(lock, [this] { return !view_.expired || acted_; });
  const bool acted = acted_;
  view_.armed = false;
  view_.expired = false;
  acted_ = false;
  returned_ = false;
  // The watch thread is not woken: asleep until this wait's deadline (or
  // the sign's time), it then finds nothing armed and sleeps on.
  return acted;
}

void ProgressWatch::Close() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    view_.closing = true;
    changed_.notify_all();
    if (wake_) wake_();
  }
  thread_.join();
}

void ProgressWatch::Loop() {
  const std::unique_ptr<Sign> made = MakeSign();
  Sign& sign = *made;
  std::unique_lock<std::mutex> lock(mutex_);
  wake_ = sign.Waker();
  for (;;) {
    const WatchStep step = NextWatchStep(view_, WatchClock::now());
    if (step.kind == WatchStep::kStop) break;
    if (step.kind == WatchStep::kShow) {
      view_.shown = true;
      lock.unlock();
      sign.Show();
      lock.lock();
    } else if (step.kind == WatchStep::kExpire) {
      view_.expired = true;
      const std::function<void()> expired = expired_;
      lock.unlock();
      // Whatever follows, the sign has done its part.
      sign.Hide();
      // First the connection is given up under the driver, so that its
      // call returns and the run ends as after any failure; only a call
      // that still does not return leaves the run to `expired`.
      const bool released = ReleaseDriverConnections();
      lock.lock();
      if (released) {
        changed_.wait_for(lock, kReleaseWait, [this] { return returned_; });
      }
      if (!returned_) {
        lock.unlock();
        if (expired) expired();
        lock.lock();
      }
      acted_ = true;
      changed_.notify_all();
    } else {
      sleeps_until_ = step.until;
      sign.Wait(&lock, step.until);
      sleeps_until_ = WatchClock::time_point::min();
    }
  }
  wake_ = nullptr;
  lock.unlock();
  sign.Hide();
}

}  // namespace terazi
