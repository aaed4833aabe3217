// A list that a run's message can only begin: its items counted, the first
// kListed of them kept for the message box, and every item's line handed to
// the spool that the report file is written from.
#ifndef TERAZI_EXPORT_LISTED_ITEMS_H_
#define TERAZI_EXPORT_LISTED_ITEMS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/scratch_file.h"

namespace terazi {

// The line end of the report file's lines (report_file.h), each list's
// spooled lines among them: CR LF, as Notepad on every Windows wants it.
constexpr char kReportLineEnd[] = "\r\n";

// The most items a list of the message box shows.
constexpr size_t kListed = 10;

// Counts a list's items and keeps the lines of the first kListed for the
// message, and, once its spool is open, hands every item's line to it, so
// that its memory stays the same however many items there are.
class ListedItems {
 public:
  // Counts one item; `make_line()` gives its line (no line end), made only
  // when the line is kept or spooled.
  template <typename MakeLine>
  void Add(MakeLine make_line) {
    ++count_;
    if (lines_.size() >= kListed && !spool_.is_open()) return;
    std::string line = make_line();
    if (spool_.is_open()) spool_.Append(line + kReportLineEnd);
    if (lines_.size() < kListed) lines_.push_back(std::move(line));
  }

  uint64_t count() const { return count_; }

  // The text told after the completion message, no line end at its end:
  // `heading`, the first `listed` kept lines (at most kListed), then `more`
  // with {sayı} the count of the items not listed, each on a line of its
  // own; "" when no item was counted.
  std::string Report(const std::string& heading, const char* more,
                     size_t listed = kListed) const;

  // Where every item's line goes, each ended with CR LF, once it is open
  // (ScratchFile::Open, on the run's thread before the walk).
  ScratchFile& spool() { return spool_; }

 private:
  uint64_t count_ = 0;
  std::vector<std::string> lines_;
  ScratchFile spool_;
};

}  // namespace terazi

#endif  // TERAZI_EXPORT_LISTED_ITEMS_H_
