// The two record layouts of the scale export: the 56-character scale line of
// TERAZI.txt and the 21-field tab-separated line of the PLU list. Both carry
// the same three values of a menu item (its PLU code, name and price) between
// constant fields that the scale's program reads as they stand; nothing in
// this program reads either file back.
#ifndef TERAZI_EXPORT_RECORDS_H_
#define TERAZI_EXPORT_RECORDS_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "posdb/product_row.h"

namespace terazi {

// The PLU code: the barcode read as a number, without leading zeros, filled
// with spaces on the right. Only a row whose barcode has exactly this many
// characters is exported.
constexpr std::size_t kPluWidth = 4;

// Scale line (TERAZI.txt): fixed width, no separators, columns counted from 1.
//
//   Columns  Width  Content
//   1-3        3    "270"                          kScaleLinePrefix
//   4-7        4    PLU code                       kPluWidth
//   8-11       4    four spaces                    kScalePluGap
//   12-32     21    name, cut and space-filled     kScaleNameWidth
//   33-36      4    PLU code again                 kPluWidth
//   37-44      8    price in hundredths, picture   kScalePriceWidth
//                   "#00000000": 0 to 999,999.99
//   45-56     12    "010000100004"                 kScaleLineSuffix
//
// The constant fields are the values the scale's program expects in every
// line; they are written exactly as given, whatever the item.
constexpr char kScaleLinePrefix[] = "270";
constexpr char kScalePluGap[] = "    ";
constexpr std::size_t kScaleNameWidth = 21;
constexpr std::size_t kScalePriceWidth = 8;
constexpr char kScaleLineSuffix[] = "010000100004";
constexpr std::size_t kScaleLineWidth = 56;

// PLU list line (PLU LİSTE.txp): 21 fields with one tab between neighbours,
// none quoted or filled.
//
//   Field  Content                                  Written as
//   1      "0"                                      kPluListHead
//   2      name, first 25 characters, not filled    kListNameWidth
//   3      "0"                                      kPluListBeforePlu
//   4      PLU code, 4 characters, trailing spaces  kPluWidth
//   5      "7"                                      kPluListBeforePrice
//   6      price in hundredths, picture "#" in 9    kListPriceWidth
//          characters (empty for a zero price):
//          -999,999.99 to 9,999,999.99
//   7      "4"                                      kPluListTail
//   8      "27"
//   9      " 0.000" (a full stop whatever the
//          system's number settings)
//   10     "14"
//   11     "0"
//   12     " 0.000"
//   13     "5"
//   14-19  "0" in each
//   20     empty
//   21     "0"
//
// Each constant below holds its fields with the tabs around them, so that a
// line is the constants and the three values in turn.
constexpr char kPluListHead[] = "0\t";
constexpr std::size_t kListNameWidth = 25;
constexpr char kPluListBeforePlu[] = "\t0\t";
constexpr char kPluListBeforePrice[] = "\t7\t";
constexpr std::size_t kListPriceWidth = 9;
constexpr char kPluListTail[] =
    "\t4\t27\t 0.000\t14\t0\t 0.000\t5\t0\t0\t0\t0\t0\t0\t\t0";
constexpr std::size_t kPluListFieldCount = 21;
// The longest PLU list line: its constant fields, the name and the price at
// their widest.
constexpr std::size_t kLongestPluListLine =
    std::char_traits<char>::length(kPluListHead) + kListNameWidth +
    std::char_traits<char>::length(kPluListBeforePlu) + kPluWidth +
    std::char_traits<char>::length(kPluListBeforePrice) + kListPriceWidth +
    std::char_traits<char>::length(kPluListTail);

// Every line of either file ends with CR LF, and after the last line each
// file gets one line end more: a file of N lines ends with an empty line
// (two line ends), one of no line is the line end alone.
constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kLineEndSize = sizeof kLineEnd - 1;
constexpr std::string_view kFileEnd = kLineEnd;

// A row keeps kKeptTextChars characters of its name and barcode
// (product_row.h): more than a name field takes, so that a longer name is
// cut in a line as the whole value would be, and more than a PLU code's
// width, so that a longer barcode is still longer as kept.
static_assert(std::max(kScaleNameWidth, kListNameWidth) < kKeptTextChars,
              "a row keeps more of a name than a line's name field takes");
static_assert(kPluWidth < kKeptTextChars,
              "a row keeps more of a barcode than a PLU code's width");

// Why a row's line could not be built. A line is never written with a
// number other than the row's: a price whose text would be cut to its
// field fails the line instead.
enum class LineFault {
  kNone,              // the line was built
  kBarcodeNotNumber,  // not a 4-character number (blanks around digits)
  kNoPrice,           // the price is null
  kPriceNotNumber,    // the price text is no decimal number
  kPriceNegative,     // the scale line takes no negative price
  kPriceTooLong,      // the price's digits do not fit the line's price field
};

// A line is built as it goes into its file: in the ANSI code page, one byte
// per character, only the name converted (WriteAnsi). The scale line is 56
// characters and takes a price of 0 to 999,999.99 (eight digits of
// hundredths); the PLU list line is 21 tab-separated fields and takes what
// is written in 9 characters: -999,999.99 to 9,999,999.99. Neither has a
// line end.

// A name's bytes as the lines take them: the first characters of the name,
// converted once for both lines (the scale line's are the first of the PLU
// list's).
struct NameBytes {
  // Spaces after the name's bytes, so that the scale line's name field is
  // the first kScaleNameWidth of them whatever the name's size, and room
  // for the conversion to write a few more.
  char bytes[32];
  std::size_t size = 0;
  // False when the code page could not write a character of them exactly
  // (a best fit or '?').
  bool exact = true;
};

// The faults of a row's two lines, kNone where a line was built, and
// whether the name went into the lines built with every letter as the
// database holds it: false when the code page wrote a closest letter or a
// '?' for one (a name cut to its field's width loses no letters; a control
// character written as a space is no letter).
struct LineFaults {
  LineFault scale_line = LineFault::kNone;
  LineFault plu_list_line = LineFault::kNone;
  bool name_exact = true;
  // Where both lines were built: the PLU code and the price in hundredths
  // as numbers, and the name's bytes (what PluClashes keeps of them); 0
  // and null otherwise. The name's are valid until the next line building
  // with the same NameCodePage, and null from the builders of a
  // ProductRow, which keep none.
  uint16_t plu = 0;
  uint32_t hundredths = 0;
  const NameBytes* name = nullptr;
};

// A line as the row walk builds it, in place: room for the longest line of
// either file and its line end.
struct LineBuffer {
  char bytes[std::max(kScaleLineWidth, kLongestPluListLine) + kLineEndSize];
  std::size_t size = 0;  // the line's, without a line end
  std::string_view line() const { return std::string_view(bytes, size); }
};

// Builds the row's two lines into line buffers, with the barcode, the price
// and the name read once for the two: each line built replaces what its
// buffer held, a line not built (its fault not kNone) leaves it empty.
LineFaults BuildLines(const ProductRow& row, LineBuffer* scale_line,
                      LineBuffer* plu_list_line);

// The byte each character of a name takes in the lines (the ANSI code
// page's, AppendAnsi, a control character's a space) and whether it is
// exact, asked of the code page once for a character as the characters
// come and kept, so that a walk over many names costs one look-up a
// character. Used by one thread, for names in one code page.
class NameCodePage {
 public:
  // The entry of `unit`, a UTF-16 unit that is no surrogate: its byte in
  // the low 8 bits, kExact when exact.
  uint16_t Of(char16_t unit) {
    uint32_t& slot = slots_[unit % kSlots];
    if (slot >> 15 == (uint32_t{unit} << 1 | 1)) {
      return static_cast<uint16_t>(slot);
    }
    const uint16_t entry = Learn(unit);
    slot = uint32_t{unit} << 16 | entry;
    return entry;
  }
  // The entry of any character, asked of the code page each time.
  static uint16_t Learn(char32_t c);

  static constexpr uint16_t kExact = 0x100;

  // The last name converted with its bytes, when no surrogate was among
  // the units converted: a menu item's rows (one for each of its portions
  // and prices) mostly come one after another with its name, which is then
  // converted once.
  struct LastName {
    bool kept = false;
    std::size_t chars = 0;       // the most characters asked for
    std::size_t units_size = 0;  // the first units of the name, all converted
    char16_t units[std::max(kScaleNameWidth, kListNameWidth)];
    NameBytes name;
  };
  LastName last;

 private:
  // Set in every entry learnt, so that a slot never filled matches none.
  static constexpr uint16_t kKnown = 0x8000;
  // Direct-mapped by the unit's low bits: the letters of a language's
  // names (the Turkish ones lie between U+00C0 and U+0160) each get their
  // own slot; two units that share one only cost asking again.
  static constexpr size_t kSlots = 512;
  std::array<uint32_t, kSlots> slots_{};
};

// A line built in place: at `bytes`, which has room for the longest line
// of either file (and what the caller adds after it).
struct LineAt {
  char* bytes = nullptr;
  std::size_t size = 0;  // the line's; 0 when it was not built
  std::string_view line() const { return std::string_view(bytes, size); }
};

// BuildLines of a row viewed where it lies, each line written at its
// place, the name's bytes from `names`.
LineFaults BuildLines(const ProductRowView& row, NameCodePage* names,
                      LineAt* scale_line, LineAt* plu_list_line);

}  // namespace terazi

#endif  // TERAZI_EXPORT_RECORDS_H_
