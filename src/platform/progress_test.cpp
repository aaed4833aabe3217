#include "platform/progress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace terazi {
namespace {

using std::chrono::seconds;

const WatchClock::time_point kStart{};
const WatchClock::time_point kNever = WatchClock::time_point::max();

std::string KindName(WatchStep::Kind kind) {
  switch (kind) {
    case WatchStep::kWait:
      return "wait";
    case WatchStep::kShow:
      return "show";
    case WatchStep::kExpire:
      return "expire";
    case WatchStep::kStop:
      return "stop";
  }
  return "?";
}

// The watch thread's rule: what it does at `now` for each state, and until
// when it sleeps otherwise.
TEST(NextWatchStepTest, Table) {
  struct Case {
    const char* what;
    WatchView view;
    WatchClock::time_point now;
    WatchStep::Kind kind;
    WatchClock::time_point until;
  };
  auto view = [](bool shown, bool armed, int deadline, bool expired,
                 bool closing) {
    WatchView v;
    v.show_at = kStart + seconds(1);
    v.shown = shown;
    v.armed = armed;
    v.deadline = kStart + seconds(deadline);
    v.expired = expired;
    v.closing = closing;
    return v;
  };
  const Case cases[] = {
      {"nothing armed, sign not due: sleep until it is",
       view(false, false, 0, false, false), kStart, WatchStep::kWait,
       kStart + seconds(1)},
      {"sign due", view(false, false, 0, false, false), kStart + seconds(1),
       WatchStep::kShow, kNever},
      {"sign shown, nothing armed: sleep until woken",
       view(true, false, 0, false, false), kStart + seconds(9),
       WatchStep::kWait, kNever},
      {"armed, sign shown: sleep until the deadline",
       view(true, true, 35, false, false), kStart + seconds(2),
       WatchStep::kWait, kStart + seconds(35)},
      {"armed before the sign: the sign first",
       view(false, true, 35, false, false), kStart, WatchStep::kWait,
       kStart + seconds(1)},
      {"deadline before the sign: the deadline first",
       view(false, true, 0, false, false) /* deadline at the start */, kStart,
       WatchStep::kExpire, kNever},
      {"deadline passed", view(true, true, 35, false, false),
       kStart + seconds(36), WatchStep::kExpire, kNever},
      {"deadline passed and acted on: not again",
       view(true, true, 35, true, false), kStart + seconds(40),
       WatchStep::kWait, kNever},
      {"deadline passed, sign not yet shown: expire, not show",
       view(false, true, 1, false, false), kStart + seconds(2),
       WatchStep::kExpire, kNever},
      {"disarmed at the deadline: no action",
       view(true, false, 35, false, false), kStart + seconds(35),
       WatchStep::kWait, kNever},
      {"closing comes first", view(false, true, 0, false, true),
       kStart + seconds(99), WatchStep::kStop, kNever},
  };
  for (const Case& c : cases) {
    const WatchStep step = NextWatchStep(c.view, c.now);
    EXPECT_EQ(KindName(step.kind), KindName(c.kind)) << c.what;
    if (step.kind == WatchStep::kWait) {
      EXPECT_TRUE(step.until == c.until) << c.what;
    }
  }
}

// The sign of these watches is due in a day: none shows during a test.
constexpr auto kNoSign = std::chrono::hours(24);

TEST(ProgressWatchTest, WaitEndedInTimeIsNotActedOn) {
  ProgressWatch watch("test", kNoSign);
  std::atomic<int> acted{0};
  for (int i = 0; i < 3; ++i) {
    watch.Arm(std::chrono::hours(1), [&acted] { ++acted; });
    EXPECT_FALSE(watch.Disarm());
  }
  watch.Close();
  EXPECT_EQ(acted.load(), 0);
}

TEST(ProgressWatchTest, DisarmAfterTheDeadlineWaitsForTheAction) {
  ProgressWatch watch("test", kNoSign);
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  // The action outlasts the wait it acts on: Disarm must not return
  // before it has ended (in the program it ends the process).
  watch.Arm(std::chrono::seconds(0), [&] {
    started = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    finished = true;
  });
  while (!started) std::this_thread::yield();
  EXPECT_TRUE(watch.Disarm());
  EXPECT_TRUE(finished.load());
  // The watch goes on: a later wait is watched again.
  watch.Arm(std::chrono::hours(1), [] { ADD_FAILURE() << "acted"; });
  EXPECT_FALSE(watch.Disarm());
}

TEST(ProgressWatchTest, AnExpiredWaitIsActedOnOnce) {
  ProgressWatch watch("test", kNoSign);
  std::atomic<int> acted{0};
  watch.Arm(std::chrono::seconds(0), [&acted] { ++acted; });
  while (acted == 0) std::this_thread::yield();
  EXPECT_TRUE(watch.Disarm());
  // A later wait, ended in time, finds the first one's action done once.
  watch.Arm(std::chrono::hours(1), [&acted] { ++acted; });
  EXPECT_FALSE(watch.Disarm());
  watch.Close();
  EXPECT_EQ(acted.load(), 1);
}

// The watch thread sleeps to the deadline of the wait armed last and is not
// woken for each wait after it, only for one that ends sooner.
TEST(ProgressWatchTest, ANearerDeadlineWakesTheWatchFromAFartherOne) {
  ProgressWatch watch("test", kNoSign);
  watch.Arm(std::chrono::hours(1), [] { ADD_FAILURE() << "acted"; });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(watch.Disarm());
  watch.Arm(std::chrono::hours(2), [] { ADD_FAILURE() << "acted"; });
  EXPECT_FALSE(watch.Disarm());
  std::atomic<int> acted{0};
  watch.Arm(std::chrono::milliseconds(100), [&acted] { ++acted; });
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (acted == 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(acted.load(), 1) << "the watch slept past the deadline";
  EXPECT_TRUE(watch.Disarm());
}

TEST(ProgressWatchTest, CloseIsHarmlessTwiceAndWithAWaitArmed) {
  ProgressWatch watch("test", kNoSign);
  watch.Arm(std::chrono::hours(1), [] { ADD_FAILURE() << "acted"; });
  watch.Close();
  watch.Close();
  EXPECT_FALSE(watch.Disarm());
}

}  // namespace
}  // namespace terazi
