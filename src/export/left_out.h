// The rows of an export run that are missing from a file: their lines could
// not be built, so an empty line stands in their place.
#ifndef TERAZI_EXPORT_LEFT_OUT_H_
#define TERAZI_EXPORT_LEFT_OUT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "export/listed_items.h"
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
// The same, appended to `out`.
void AppendNameForMessage(const TextView& name, std::string* out);

// An item's barcode as a message shows it: cut and cleaned as a name, "" for
// a null one.
std::string BarcodeForMessage(const TextValue& barcode);

// The plain Turkish words for why a line failed; the price fields of the two
// files differ, so kPriceTooLong names the file's field. "" for kNone.
const char* ScaleFaultText(LineFault fault);
const char* ListFaultText(LineFault fault);

// The rows left out, listed (ListedItems): counted, the first kListed kept
// for the message, and every row's line spooled for the report file.
class LeftOutRows {
 public:
  // Notes a row whose line failed in at least one file (a fault other than
  // kNone); a row that failed in neither is ignored.
  void Add(const ProductRow& row, LineFault scale, LineFault list);

  uint64_t count() const { return items_.count(); }

  // The Turkish list told after the completion message, no line end at its
  // end: how many rows were left out, the first `listed` (at most kListed)
  // as name, barcode and reason (and the one file missing it when the other
  // has it), then how many more. "" when no row was left out.
  std::string Report(size_t listed = kListed) const;
  // The list's first line, with the count.
  std::string Heading() const;

  // Where every row's line goes (ListedItems::spool).
  ScratchFile& spool() { return items_.spool(); }

 private:
  static std::string Line(const ProductRow& row, LineFault scale,
                          LineFault list);

  ListedItems items_;
};

}  // namespace terazi

#endif  // TERAZI_EXPORT_LEFT_OUT_H_
