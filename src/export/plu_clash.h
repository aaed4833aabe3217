// The PLU codes that an export run writes more than once with a different
// price or name. A scale keeps one price and one name per PLU code, so for
// such a code a label may carry the other line's price; the user is told.
#ifndef TERAZI_EXPORT_PLU_CLASH_H_
#define TERAZI_EXPORT_PLU_CLASH_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/listed_items.h"
#include "export/records.h"
#include "platform/status.h"
#include "posdb/product_row.h"

namespace terazi {

// Finds the clashes with one look-up a row in a table of every PLU code (a
// code has at most 4 digits), so that its memory is bounded whatever the
// number of rows and the rows' walk is not slowed.
class PluClashes {
 public:
  static constexpr size_t kPrices = 3;  // prices told for each PLU code

  PluClashes();

  // Notes a row whose scale line and PLU list line were both built, as they
  // go into the files (no line end). A row left out of a file is never
  // noted: it puts no price on the scale.
  void Add(const ProductRowView& row, std::string_view scale_line,
           std::string_view plu_list_line);
  // The same with what the lines were built from (LineFaults): the PLU
  // code and the price in hundredths as numbers, read from the scale line
  // by the one above, and the name's bytes, whose first kListNameWidth
  // make the PLU list line's name field followed by spaces.
  void Add(const ProductRowView& row, uint16_t plu, uint32_t hundredths,
           const NameBytes& name);
  void Add(const ProductRow& row, std::string_view scale_line,
           std::string_view plu_list_line) {
    Add(ViewOf(row), scale_line, plu_list_line);
  }

  // How many PLU codes were written with more than one price or name.
  size_t count() const { return clashing_; }

  // The Turkish section told after the completion message, no line end at
  // its end: how many PLU codes and what that means for the scale, then the
  // first `listed` (at most kListed) of them in the order the files first
  // have them, each with its first kPrices names and prices as the user
  // knows them, then how many more (ListedItems). "" when there is no
  // clash.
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
  // same line), and with the same code and price two lines are the same
  // exactly when their name fields are. What every row looks at, the
  // prices, is a block of 16 bytes a code, so that the blocks of all codes
  // stay in the processor's cache; the rest (Variant) lies apart and is
  // read only where a price is the same.
  struct Entry {
    std::array<uint32_t, kPrices> hundredths = {};
    uint16_t plu = 0;
    uint8_t variants = 0;
    bool more = false;  // a variant beyond the kPrices kept
  };
  static_assert(sizeof(Entry) <= 16, "a code's prices in 16 bytes");
  struct Variant {
    uint32_t name_at = 0;  // block * kNameBlock + place in name_blocks_
    uint8_t name_size = 0;
    bool name_null = true;
    // The PLU list line's name field, then spaces.
    uint8_t field_size = 0;
    char field[kListNameWidth];
  };

  // The name as the row had it, made into the message's form only for the
  // codes the message lists, not for every variant kept.
  TextView Name(const Variant& v) const;
  // The line of entry `e` in the message, appended to `out`; `prices` is
  // room for its making, kept from line to line.
  void AppendClashLine(size_t e, std::string* prices, std::string* out) const;

  // Entry index + 1 for each PLU code, 0 when it has not been written.
  std::vector<uint16_t> entry_of_;
  std::vector<Entry> entries_;  // in the order the files first have them
  std::vector<std::array<Variant, kPrices>> variants_;  // beside entries_
  // The kept names, one after another in blocks of kNameBlock units (a
  // name lies in one block) that are never moved: keeping a name copies
  // none kept before it, and no megabytes are asked for in one piece.
  static constexpr size_t kNameBlock = 16384;
  std::vector<std::unique_ptr<char16_t[]>> name_blocks_;
  size_t last_block_used_ = kNameBlock;  // units of the last block in use
  size_t clashing_ = 0;
};

// A price in hundredths as the user knows it: "280,00", "0,13".
std::string PriceForMessage(uint32_t hundredths);
// The same, appended to `out`.
void AppendPriceForMessage(uint32_t hundredths, std::string* out);

// A PLU code's kept lines as the clash list shows them, appended to `out`:
// "name price" for each of `lines`, the name left out where it is the one
// before, joined by " / ", then " / …" when the code had `more` than were
// kept. `append_name(i, out)` appends line i's name in the message's form;
// `hundredths(i)` is its price.
void AppendPluLines(
    size_t lines, bool more,
    const std::function<void(size_t, std::string*)>& append_name,
    const std::function<uint32_t(size_t)>& hundredths, std::string* out);

}  // namespace terazi

#endif  // TERAZI_EXPORT_PLU_CLASH_H_
