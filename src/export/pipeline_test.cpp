#include "export/pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace terazi {
namespace {

constexpr size_t kSlots = 3;
constexpr int kBatches = 200;

// A walk of kBatches batches of three numbers through the pipeline, the
// producer failing at batch `producer_fails_at` or the consumer at batch
// `consumer_fails_at` (-1: never). It records what each stage saw and
// checks on the way that a slot is never filled and read at once and that
// the producer runs on the calling thread and the consumer on another.
struct Walk {
  int producer_fails_at = -1;
  int consumer_fails_at = -1;

  std::vector<std::vector<int>> slots = std::vector<std::vector<int>>(kSlots);
  std::atomic<bool> in_use[kSlots] = {};
  std::atomic<int> produced{0};
  std::vector<int> consumed;  // the consumer's thread only
  std::atomic<bool> overlap{false};
  std::atomic<bool> wrong_thread{false};
  std::thread::id caller = std::this_thread::get_id();

  Status Run() {
    return Pipeline(kSlots).Run(
        [this](size_t slot, bool* last) {
          if (std::this_thread::get_id() != caller) wrong_thread = true;
          if (in_use[slot].exchange(true)) overlap = true;
          const int n = produced++;
          Status s;
          if (n == producer_fails_at) {
            s = Status::Error("fetch failed at " + std::to_string(n));
          }
          slots[slot] = {3 * n, 3 * n + 1, 3 * n + 2};
          *last = n + 1 == kBatches;
          in_use[slot] = false;
          return s;
        },
        [this](size_t slot) {
          if (std::this_thread::get_id() == caller) wrong_thread = true;
          if (in_use[slot].exchange(true)) overlap = true;
          const int n = static_cast<int>(consumed.size()) / 3;
          consumed.insert(consumed.end(), slots[slot].begin(),
                          slots[slot].end());
          in_use[slot] = false;
          if (n == consumer_fails_at) {
            return Status::Error("write failed at " + std::to_string(n));
          }
          return Status();
        });
  }
};

TEST(PipelineTest, HandsEveryBatchOverInOrder) {
  Walk walk;
  const Status s = walk.Run();
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(walk.produced, kBatches);
  ASSERT_EQ(walk.consumed.size(), 3u * kBatches);
  for (int i = 0; i < 3 * kBatches; ++i) ASSERT_EQ(walk.consumed[i], i);
  EXPECT_FALSE(walk.overlap);
  EXPECT_FALSE(walk.wrong_thread);
}

TEST(PipelineTest, AnEmptyLastBatchEndsTheWalk) {
  std::vector<int> seen;
  const Status s = Pipeline(2).Run(
      [](size_t, bool* last) {
        *last = true;
        return Status();
      },
      [&seen](size_t slot) {
        seen.push_back(static_cast<int>(slot));
        return Status();
      });
  EXPECT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(seen.size(), 1u);
}

TEST(PipelineTest, AFailureInEitherStageEndsBoth) {
  struct Case {
    const char* name;
    int producer_fails_at;
    int consumer_fails_at;
    const char* error;
  };
  const Case cases[] = {
      {"first fetch", 0, -1, "fetch failed at 0"},
      {"a later fetch", 57, -1, "fetch failed at 57"},
      {"last fetch", kBatches - 1, -1, "fetch failed at 199"},
      {"first write", -1, 0, "write failed at 0"},
      {"a later write", -1, 57, "write failed at 57"},
      {"both, the fetch first", 20, 30, "fetch failed at 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Walk walk;
    walk.producer_fails_at = c.producer_fails_at;
    walk.consumer_fails_at = c.consumer_fails_at;
    const Status s = walk.Run();
    EXPECT_EQ(s.message(), c.error);
    EXPECT_FALSE(walk.overlap);
    EXPECT_FALSE(walk.wrong_thread);
    const int consumed = static_cast<int>(walk.consumed.size()) / 3;
    if (c.producer_fails_at >= 0) {
      // Nothing is fetched after the failed fetch, nor is it written.
      EXPECT_EQ(walk.produced, c.producer_fails_at + 1);
      EXPECT_LE(consumed, c.producer_fails_at);
    } else {
      // The write stops at its failure; the fetch at most fills the slots
      // that were free then.
      EXPECT_EQ(consumed, c.consumer_fails_at + 1);
      EXPECT_LE(walk.produced,
                c.consumer_fails_at + 1 + static_cast<int>(kSlots));
    }
    // What was written is what was fetched, in order.
    for (int i = 0; i < 3 * consumed; ++i) ASSERT_EQ(walk.consumed[i], i);
  }
}

TEST(PipelineTest, AnExceptionInEitherStageEndsBothAndComesOutOfRun) {
  for (const bool in_consumer : {false, true}) {
    SCOPED_TRACE(in_consumer ? "write throws" : "fetch throws");
    std::atomic<int> produced{0};
    std::atomic<int> consumed{0};
    auto produce = [&](size_t, bool* last) {
      const int n = produced++;
      if (!in_consumer && n == 5) throw std::runtime_error("fetch threw");
      *last = n + 1 == kBatches;
      return Status();
    };
    auto consume = [&](size_t) {
      const int n = consumed++;
      if (in_consumer && n == 5) throw std::runtime_error("write threw");
      return Status();
    };
    try {
      (void)Pipeline(kSlots).Run(produce, consume);
      ADD_FAILURE() << "no exception came out of Run";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), in_consumer ? "write threw" : "fetch threw");
    }
    // Both stages stopped near the exception instead of walking on.
    EXPECT_LE(produced, 6 + static_cast<int>(kSlots) + 1);
    EXPECT_LE(consumed, 6);
  }
}

}  // namespace
}  // namespace terazi
