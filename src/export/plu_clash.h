// The PLU codes that an export run writes more than once with a different
// price or name. A scale keeps one price and one name per PLU code, so for
// such a code a label may carry the other line's price; the user is told.
#ifndef TERAZI_EXPORT_PLU_CLASH_H_
#define TERAZI_EXPORT_PLU_CLASH_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "posdb/product_row.h"

namespace terazi {

// Finds the clashes with one look-up a row in a table of every PLU code (a
// code has at most 4 digits), so that its memory is bounded whatever the
// number of rows and the rows' walk is not slowed.
class PluClashes {
 public:
  static constexpr size_t kListed = 10;  // PLU codes told by name
  static constexpr size_t kPrices = 3;   // prices told for each

  PluClashes();

  // Notes a row whose scale line and PLU list line were both built, as they
  // go into the files (no line end). A row left out of a file is never
  // noted: it puts no price on the scale.
  void Add(const ProductRow& row, std::string_view scale_line,
           std::string_view plu_list_line);

  // How many PLU codes were written with more than one price or name.
  size_t count() const { return clashing_; }

  // The Turkish section told after the completion message, no line end at
  // its end: how many PLU codes and what that means for the scale, then the
  // first `listed` (at most kListed) of them in the order the files first
  // have them, each with its first kPrices names and prices as the user
  // knows them, then how many more. "" when there is no clash.
  std::string Report(size_t listed = kListed) const;
  // The section's first lines, with the count.
  std::string Heading() const;
  // Hands the line of every clashing PLU code, in the order of Report and
  // ended with CR LF, to `take`, one line a call; stops at its first
  // failure.
  Status WriteLines(
      const std::function<Status(std::string_view line)>& take) const;

 private:
  // A PLU code's kept variants, each a price and name: the PLU list line
  // stands for both (lines with the same PLU code, name and price are the
  // same line). What every row looks at, the prices, is a block of 16 bytes
  // a code, so that the blocks of all codes stay in the processor's cache;
  // the rest (Variant) lies apart and is read only where a price is the
  // same. The lines and names are kept in the arenas below, so that keeping
  // one allocates nothing of its own.
  struct Entry {
    std::array<uint32_t, kPrices> hundredths = {};
    uint16_t plu = 0;
    uint8_t variants = 0;
    bool more = false;  // a variant beyond the kPrices kept
  };
  static_assert(sizeof(Entry) <= 16, "a code's prices in 16 bytes");
  struct Variant {
    uint32_t line_at = 0;  // in lines_
    uint32_t name_at = 0;  // in names_
    uint16_t line_size = 0;
    uint8_t name_size = 0;
    bool name_null = true;
  };

  std::string_view Line(const Variant& v) const {
    return std::string_view(lines_).substr(v.line_at, v.line_size);
  }
  // The name as the row had it, made into the message's form only for the
  // codes the message lists, not for every variant kept.
  TextValue Name(const Variant& v) const;
  // The line of entry `e` in the message.
  std::string ClashLine(size_t e) const;

  // Entry index + 1 for each PLU code, 0 when it has not been written.
  std::vector<uint16_t> entry_of_;
  std::vector<Entry> entries_;  // in the order the files first have them
  std::vector<std::array<Variant, kPrices>> variants_;  // beside entries_
  std::string lines_;     // the kept PLU list lines, one after another
  std::u16string names_;  // the kept names, one after another
  size_t clashing_ = 0;
};

// A price in hundredths as the user knows it: "280,00", "0,13".
std::string PriceForMessage(uint32_t hundredths);

}  // namespace terazi

#endif  // TERAZI_EXPORT_PLU_CLASH_H_
