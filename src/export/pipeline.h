// Two stages of a walk overlapped on two threads.
#ifndef TERAZI_EXPORT_PIPELINE_H_
#define TERAZI_EXPORT_PIPELINE_H_

#include <cstddef>
#include <functional>

#include "platform/status.h"

namespace terazi {

// Hands batches from a producing stage, run on the calling thread, to a
// consuming stage, run on a second thread, in the order produced. The
// batches live in the caller's `slots` numbered 0 to slots-1, and a slot is
// never filled and read at once: the producer fills a free slot while the
// consumer reads the slots filled before it, at most `slots` of them
// waiting. So whatever the producer touches (an ODBC statement) is used from
// the calling thread only, and memory does not grow with the walk. The
// consumer, once it has used every filled batch, waits until two are filled
// again (or the last batch is), so that it is woken once for two batches.
class Pipeline {
 public:
  // Fills the batch in `slot`; sets `*last` when it is the last (it may be
  // empty then).
  using Produce = std::function<Status(size_t slot, bool* last)>;
  // Uses the batch in `slot`, which is filled again only after this returns.
  using Consume = std::function<Status(size_t slot)>;

  // At least 2 slots.
  explicit Pipeline(size_t slots);

  // Runs both stages until the last batch has been consumed or either stage
  // fails; then neither stage is called again. Returns once both have
  // stopped, with the first failure; an exception thrown by either stage
  // stops both the same way and is thrown again from Run once both have
  // stopped. When no second thread can be started,
  // the stages take turns on the calling thread.
  Status Run(const Produce& produce, const Consume& consume) const;

 private:
  Status RunInTurn(const Produce& produce, const Consume& consume) const;

  size_t slots_;
};

}  // namespace terazi

#endif  // TERAZI_EXPORT_PIPELINE_H_
