#include "export/pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "texts/texts.h"

namespace terazi {

Pipeline::Pipeline(size_t slots) : slots_(std::max<size_t>(slots, 2)) {}

Status Pipeline::Run(const Produce& produce, const Consume& consume) const {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<size_t> free_slots;
  std::deque<size_t> filled;
  bool all_produced = false;
  bool failed = false;
  Status failure;
  // An exception of either stage ends both like a failure and leaves Run
  // after the join, for the program's one catch; on the second thread it
  // would otherwise end the process.
  std::exception_ptr thrown;
  for (size_t slot = 0; slot < slots_; ++slot) free_slots.push_back(slot);

  // Keeps the first failure and wakes the other stage to stop.
  auto fail = [&](const Status& s) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!failed) {
      failed = true;
      failure = s;
    }
    changed.notify_all();
  };

  // The consumer, once out of batches, sleeps until two are filled (or the
  // last one): woken once for two batches rather than for each, since a
  // wake-up costs the producer a system call and the consumer a wait for a
  // processor, while the producer keeps filling the other slots; no more
  // than two, so that a short walk still overlaps.
  const size_t wake_at = std::min<size_t>(2, slots_ - 1);

  auto consumer = [&] {
    for (;;) {
      size_t slot;
      {
        std::unique_lock<std::mutex> lock(mutex);
        if (filled.empty()) {
          changed.wait(lock, [&] {
            return failed || all_produced || filled.size() >= wake_at;
          });
        }
        if (failed || filled.empty()) return;
        slot = filled.front();
        filled.pop_front();
      }
      Status s;
      try {
        s = consume(slot);
      } catch (...) {
        thrown = std::current_exception();
        return fail(Status::Error(kUnexpectedErrorMessage));
      }
      if (!s.ok()) return fail(s);
      std::lock_guard<std::mutex> lock(mutex);
      free_slots.push_back(slot);
      changed.notify_all();
    }
  };

  std::thread thread;
  try {
    thread = std::thread(consumer);
  } catch (const std::system_error&) {
    return RunInTurn(produce, consume);
  }

  for (bool last = false; !last;) {
    size_t slot;
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return failed || !free_slots.empty(); });
      if (failed) break;
      slot = free_slots.front();
      free_slots.pop_front();
    }
    Status s;
    try {
      s = produce(slot, &last);
    } catch (...) {
      fail(Status::Error(kUnexpectedErrorMessage));
      thread.join();
      throw;
    }
    if (!s.ok()) {
      fail(s);
      break;
    }
    std::lock_guard<std::mutex> lock(mutex);
    filled.push_back(slot);
    all_produced = last;
    if (last || filled.size() >= wake_at) changed.notify_all();
  }
  thread.join();
  if (thrown) std::rethrow_exception(thrown);
  return failure;
}

Status Pipeline::RunInTurn(const Produce& produce,
                           const Consume& consume) const {
  for (bool last = false; !last;) {
    Status s = produce(0, &last);
    if (s.ok()) s = consume(0);
    if (!s.ok()) return s;
  }
  return Status();
}

}  // namespace terazi
