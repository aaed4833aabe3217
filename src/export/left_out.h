// The rows of an export run that are missing from a file: their lines could
// not be built, so an empty line stands in their place.
#ifndef TERAZI_EXPORT_LEFT_OUT_H_
#define TERAZI_EXPORT_LEFT_OUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "export/records.h"
#include "platform/scratch_file.h"
#include "posdb/product_row.h"

namespace terazi {

// Characters of an item's name that a message shows, and the most that a
// message reads of it: enough to know the item by (the scale shows 21).
constexpr size_t kShownNameChars = 40;
// A row keeps one character more than is shown, so that a longer name or
// barcode is still shown cut with "…".
static_assert(kShownNameChars < kKeptTextChars,
              "a row keeps more of a name than a message shows");

// An item's name as a message shows it: cut to kShownNameChars and cleaned
// (TextForMessage), "(adsız)" for a null or empty one.
std::string NameForMessage(const TextValue& name);

// An item's barcode as a message shows it: cut and cleaned as a name, "" for
// a null one.
std::string BarcodeForMessage(const TextValue& barcode);

// The plain Turkish words for why a line failed; the price fields of the two
// files differ, so kPriceTooLong names the file's field. "" for kNone.
const char* ScaleFaultText(LineFault fault);
const char* ListFaultText(LineFault fault);

// Counts the left-out rows and keeps the first kListed of them for the
// message, and, once its spool is open, every row's line for the report
// file, so that its memory stays the same however many rows fail.
class LeftOutRows {
 public:
  static constexpr size_t kListed = 10;

  // Notes a row whose line failed in at least one file (a fault other than
  // kNone); a row that failed in neither is ignored.
  void Add(const ProductRow& row, LineFault scale, LineFault list);

  uint64_t count() const { return count_; }

  // The Turkish list told after the completion message, no line end at its
  // end: how many rows were left out, the first `listed` (at most kListed)
  // as name, barcode and reason (and the one file missing it when the other
  // has it), then how many more. "" when no row was left out.
  std::string Report(size_t listed = kListed) const;
  // The list's first line, with the count.
  std::string Heading() const;

  // Where every row's line goes, each ended with CR LF, once it is open
  // (ScratchFile::Open, on the run's thread before the walk).
  ScratchFile& spool() { return spool_; }

 private:
  struct Entry {
    std::string name;     // as shown in the message
    std::string barcode;  // as shown in the message
    LineFault scale;
    LineFault list;
  };
  static std::string Line(const Entry& e);

  uint64_t count_ = 0;
  std::vector<Entry> listed_;
  ScratchFile spool_;
};

}  // namespace terazi

#endif  // TERAZI_EXPORT_LEFT_OUT_H_
