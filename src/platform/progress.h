// While the run waits for the database: a sign to the user that it is still
// working, and a watchdog over each wait, both on one thread of their own.
//
// The run blocks in the ODBC driver for as long as the driver waits (a
// login, a query behind a lock, rows from a server that went silent), and
// meanwhile nothing of the program would be on the screen. A window needs a
// thread that pumps its messages while the run's own thread sits in the
// driver, so the sign has a thread; the watchdog must act while that same
// thread is blocked, and it shares the sign's thread: one thread more than
// the row walk's two, and no more. Everything else stays on the run's
// thread.
#ifndef TERAZI_PLATFORM_PROGRESS_H_
#define TERAZI_PLATFORM_PROGRESS_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace terazi {

using WatchClock = std::chrono::steady_clock;

// What the watch thread looks at: the times it works to, and what was asked
// of it. Pure data; NextWatchStep decides from it.
struct WatchView {
  // When the sign is to be shown, and whether it is.
  WatchClock::time_point show_at;
  bool shown = false;
  // A wait is watched and ends at `deadline`; `expired` once the watchdog
  // acted on it.
  bool armed = false;
  WatchClock::time_point deadline;
  bool expired = false;
  // The owner asked the thread to end.
  bool closing = false;
};

// What the watch thread does next.
struct WatchStep {
  enum Kind {
    kWait,    // sleep until `until` (or a change), then look again
    kShow,    // show the sign
    kExpire,  // the watched wait ran out: take the sign away, act
    kStop,    // take the sign away and end the thread
  };
  Kind kind = kWait;
  // For kWait: the earliest time something is due; time_point::max() when
  // nothing is.
  WatchClock::time_point until = WatchClock::time_point::max();
};

// The watch thread's rule, the same on every system: closing comes first,
// then a watched wait that ran out (once), then the sign once it is due;
// otherwise a sleep until the next of those times.
WatchStep NextWatchStep(const WatchView& view, WatchClock::time_point now);

// The sign and the watchdog of one run. Made, armed, disarmed and destroyed
// on one thread (the run's); its own thread is started by the constructor
// and joined by Close or the destructor. When that thread cannot be
// started, nothing is shown or watched.
//
// The sign: on Windows a small topmost window with `text` (UTF-8), shown
// without activation so the POS window in front keeps the keyboard, and
// never on a window station nobody sees (BoxCanBeSeen); on a terminal one
// line of `text` on standard error when that is a terminal; nothing
// otherwise. It is shown `show_after` after the construction unless closed
// before.
class ProgressWatch {
 public:
  ProgressWatch(std::string text, WatchClock::duration show_after);
  ~ProgressWatch();
  ProgressWatch(const ProgressWatch&) = delete;
  ProgressWatch& operator=(const ProgressWatch&) = delete;

  // Watches one wait of the run's thread: when `within` passes before
  // Disarm, the sign goes, the driver's connections are given up
  // (ReleaseDriverConnections) and the watch waits up to kReleaseWait for
  // the run's thread to come back from its call (Disarm); when none was
  // given up or the call does not come back, `expired` runs on the watch
  // thread, the run's thread still in its call.
  void Arm(WatchClock::duration within, std::function<void()> expired);
  // Ends the watch of the wait armed last. Returns false when the wait
  // ended in time; true when the watchdog acted, once it has: after the
  // call came back from a connection given up, or once `expired` has
  // returned (an `expired` that ends the process never lets it return).
  bool Disarm();

  // Takes the sign away and ends the thread; the result box comes after
  // it. Harmless when closed.
  void Close();

  // The system's part: the sign, and how the thread waits. Made, used and
  // destroyed on the watch thread only.
  class Sign {
   public:
    virtual ~Sign() = default;
    virtual void Show() = 0;
    // Takes the sign away; harmless when it is not shown.
    virtual void Hide() = 0;
    // Sleeps, `lock` let go meanwhile, until `until` or a change (a call
    // of the Waker's function or of `changed_`), whichever comes first; it
    // may return sooner.
    virtual void Wait(std::unique_lock<std::mutex>* lock,
                      WatchClock::time_point until) = 0;
    // What wakes Wait besides `changed_`; called with `mutex_` held.
    virtual std::function<void()> Waker() = 0;
  };

 private:
  // This system's sign of `text_`.
  std::unique_ptr<Sign> MakeSign();

  void Loop();

  const std::string text_;
  std::mutex mutex_;
  std::condition_variable changed_;
  WatchView view_;
  std::function<void()> expired_;
  // The watchdog acted on the wait armed last and is done with it.
  bool acted_ = false;
  // The run's thread came back from the call being given up.
  bool returned_ = false;
  // While the watch thread sleeps, the time it wakes at of itself (or
  // sooner); min() while it does not sleep, when it looks at `view_` before
  // it sleeps again. A wait armed for each fetch of rows wakes it only when
  // it would otherwise sleep past that wait's deadline.
  WatchClock::time_point sleeps_until_ = WatchClock::time_point::min();
  // Wakes the watch thread from its wait: set by the system's part once it
  // runs (a window's thread does not wait on `changed_` alone).
  std::function<void()> wake_;
  std::thread thread_;
};

// How long the watchdog waits for a driver's call to come back once it
// gave up the call's connection.
constexpr std::chrono::seconds kReleaseWait(3);

// Gives up the database connections of the process under the driver, from
// any thread, so that a driver's call blocked on one returns with an error:
// on Linux each connected TCP socket of the process (the program opens none
// of its own; each is a driver's connection) is shut down, which wakes a
// thread waiting on it at once. Returns whether any was. On Windows none
// is: the driver's sockets are its own (under Wine the host's), and the
// watchdog's last resort serves.
bool ReleaseDriverConnections();

// Ends the process at once with `status`, without returning and without
// running anything more of it (no destructors, no handlers of the system's
// libraries, which a thread blocked in a driver may hold): the run's
// new files stay for the next run to remove, and the old files stand.
[[noreturn]] void EndProcessNow(int status);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_PROGRESS_H_
