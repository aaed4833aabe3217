#include "export/records.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "export/decimal.h"
#include "platform/codepage.h"
#include "platform/unicode.h"

namespace terazi {

namespace {

// The field table of records.h adds up to its stated sizes.
constexpr std::size_t kScaleLineSum =
    std::char_traits<char>::length(kScaleLinePrefix) + kPluWidth +
    std::char_traits<char>::length(kScalePluGap) + kScaleNameWidth + kPluWidth +
    kScalePriceWidth + std::char_traits<char>::length(kScaleLineSuffix);
static_assert(kScaleLineSum == kScaleLineWidth, "scale line columns");

constexpr std::size_t Tabs(const char* text) {
  std::size_t n = 0;
  for (; *text != '\0'; ++text) n += *text == '\t';
  return n;
}
static_assert(Tabs(kPluListHead) + Tabs(kPluListBeforePlu) +
                      Tabs(kPluListBeforePrice) + Tabs(kPluListTail) + 1 ==
                  kPluListFieldCount,
              "PLU list fields");

// The barcode's PLU code: the number written without leading zeros and
// filled with spaces to 4 characters. Only a 4-character barcode made of
// spaces, then ASCII digits, then spaces (at least one digit) is a number
// here; anything else, a barcode of any other length included, has no PLU
// code and fails the line.
bool PluCode(const TextView& barcode, char plu[kPluWidth], uint16_t* number) {
  // Spaces and digits are one unit each, so a barcode of other than 4 units
  // is no number of 4 characters either.
  const std::u16string_view b = barcode.text;
  if (barcode.null || b.size() != kPluWidth) return false;
  // Four digits, nearly every barcode: the number, then its digits from
  // the first that is no leading zero, spaces after them.
  const unsigned d0 = b[0] - unsigned{u'0'}, d1 = b[1] - unsigned{u'0'},
                 d2 = b[2] - unsigned{u'0'}, d3 = b[3] - unsigned{u'0'};
  if (d0 <= 9 && d1 <= 9 && d2 <= 9 && d3 <= 9) {
    const unsigned value = d0 * 1000 + d1 * 100 + d2 * 10 + d3;
    *number = static_cast<uint16_t>(value);
    const unsigned zeros = value >= 1000  ? 0
                           : value >= 100 ? 1
                           : value >= 10  ? 2
                           : value >= 1   ? 3
                                          : 4;
    // Little-endian: the first character in the lowest byte.
    const uint64_t chars = (uint64_t{0x20202020} << 32 | (d3 + '0') << 24 |
                            (d2 + '0') << 16 | (d1 + '0') << 8 | (d0 + '0')) >>
                           (8 * zeros);
    std::memcpy(plu, &chars, kPluWidth);
    return true;
  }
  size_t i = 0;
  while (i < b.size() && b[i] == u' ') ++i;
  const size_t digits_begin = i;
  while (i < b.size() && b[i] >= u'0' && b[i] <= u'9') ++i;
  const size_t digits_end = i;
  while (i < b.size() && b[i] == u' ') ++i;
  if (i != b.size() || digits_begin == digits_end) return false;

  size_t k = digits_begin;
  while (k < digits_end && b[k] == u'0') ++k;
  size_t n = 0;
  *number = 0;
  for (; k < digits_end; ++k) {
    plu[n++] = static_cast<char>(b[k]);
    *number = static_cast<uint16_t>(*number * 10 + (b[k] - u'0'));
  }
  for (; n < kPluWidth; ++n) plu[n] = ' ';
  return true;
}

// Whether a character would shift the PLU list's tab-separated fields or
// split a record across lines, or is no letter at all: the C0 controls, DEL
// and the C1 controls (which Windows writes as the code page's undefined
// bytes).
constexpr bool IsControl(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// A name's bytes are made eight units at a time: GCC's and clang's vector
// types, a register each where the processor has them (the compiler splits
// them into scalars where it has none).
constexpr size_t kBlock = 8;
using UnitBlock = uint16_t __attribute__((vector_size(2 * kBlock)));
using ByteBlock = uint8_t __attribute__((vector_size(kBlock)));
// A unit is printable ASCII when it is kSpace or after it by less than
// kPrintable.
constexpr uint16_t kSpace = u' ';
constexpr uint16_t kPrintable = 0x7F - u' ';
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "a block's first byte is the low byte of its mask");

static_assert(sizeof(NameBytes::bytes) >=
                  (std::max(kScaleNameWidth, kListNameWidth) + kBlock - 1) /
                      kBlock * kBlock,
              "room for the last block of units of the longest field");

// Converts the units [from, from + kBlock) of `unit`, given as `block`, into
// `bytes` at the same places: printable ASCII, most of any menu text, is its
// own byte in every ANSI code page, so every unit is written as its low
// byte and the code page is asked for the other units, those of lanes from
// `lane` on. False, having written some of them, when one of those is a
// surrogate.
[[gnu::always_inline]] inline bool ConvertBlock(
    const UnitBlock& block, const char16_t* unit, size_t from, size_t lane,
    NameCodePage* code_page, char* bytes, uint16_t* entries) {
  const ByteBlock low = __builtin_convertvector(block, ByteBlock);
  std::memcpy(bytes + from, &low, kBlock);
  // 0x80 in the byte of each lane that is no printable ASCII.
  const ByteBlock others =
      __builtin_convertvector(block - kSpace >= kPrintable, ByteBlock) & 0x80;
  uint64_t other;
  std::memcpy(&other, &others, sizeof other);
  other &= ~uint64_t{0} << (8 * lane);
  for (; other != 0; other &= other - 1) {
    const size_t at = from + static_cast<size_t>(__builtin_ctzll(other)) / 8;
    const char16_t u = unit[at];
    if ((u & 0xF800) == 0xD800) return false;
    const uint16_t entry = code_page->Of(u);
    bytes[at] = static_cast<char>(entry);
    *entries &= entry;
  }
  return true;
}

// ConvertName of a name other than the last one converted: its `limit`
// first units, which hold `chars` characters unless a surrogate is among
// them.
[[gnu::noinline]] const NameBytes& ConvertNewName(std::u16string_view units,
                                                  size_t limit, size_t chars,
                                                  NameCodePage* code_page) {
  const char16_t* const unit = units.data();
  NameCodePage::LastName& last = code_page->last;
  NameBytes* const out = &last.name;
  char* const bytes = out->bytes;
  std::memset(bytes, ' ', sizeof out->bytes);
  uint16_t entries = NameCodePage::kExact;
  // The blocks of units: one that ends the name where its size is no
  // multiple of kBlock, converted first in its lanes after the whole
  // blocks, then the whole blocks (over its first lanes).
  const size_t whole = limit / kBlock * kBlock;
  bool no_surrogate = true;
  UnitBlock block;
  if (whole != limit) {
    if (whole > 0) {
      std::memcpy(&block, unit + limit - kBlock, sizeof block);
      no_surrogate =
          ConvertBlock(block, unit, limit - kBlock, kBlock - (limit - whole),
                       code_page, bytes, &entries);
    } else {
      // Units after the name are taken as spaces, which is what follows
      // the name in its fields.
      block = UnitBlock{} + kSpace;
      std::memcpy(&block, unit, limit * sizeof(char16_t));
      no_surrogate =
          ConvertBlock(block, unit, 0, 0, code_page, bytes, &entries);
    }
  }
  for (size_t k = 0; k < whole && no_surrogate; k += kBlock) {
    std::memcpy(&block, unit + k, sizeof block);
    no_surrogate = ConvertBlock(block, unit, k, 0, code_page, bytes, &entries);
  }
  size_t n = limit;
  if (!no_surrogate) {
    // A pair is one character, a lone surrogate U+FFFD.
    std::memset(bytes, ' ', sizeof out->bytes);
    entries = NameCodePage::kExact;
    for (size_t i = n = 0; n < chars && i < units.size(); ++n) {
      const std::u16string_view rest = units.substr(i);
      char32_t c;
      DecodeUtf16(rest, 1, &c);
      i += Utf16UnitsOf(rest, 1);
      const uint16_t entry = c < 0x10000 && (c & 0xF800) != 0xD800
                                 ? code_page->Of(static_cast<char16_t>(c))
                                 : NameCodePage::Learn(c);
      bytes[n] = static_cast<char>(entry);
      entries &= entry;
    }
  }
  out->size = n;
  out->exact = (entries & NameCodePage::kExact) != 0;
  last.kept = no_surrogate;
  if (no_surrogate) {
    last.chars = chars;
    last.units_size = limit;
    if (limit > 0) std::memcpy(last.units, unit, limit * sizeof(char16_t));
  }
  return *out;
}

// The first `chars` characters of the name (none for a null name), each
// control character as a space. The code page gives a byte below 0x20 or
// DEL only for those controls themselves, whatever its best fit, and the
// bytes are looked at once more (NameCodePage::Learn) so that no such byte
// ever reaches a field. Valid until the next call with `code_page`.
const NameBytes& ConvertName(const TextView& name, size_t chars,
                             NameCodePage* code_page) {
  const std::u16string_view units =
      name.null ? std::u16string_view() : name.text;
  // Without a surrogate among the first `chars` units, nearly always, a
  // unit is a character, and those units alone make the bytes.
  const size_t limit = std::min(units.size(), chars);
  const NameCodePage::LastName& last = code_page->last;
  if (last.kept && last.chars == chars && last.units_size == limit &&
      (limit == 0 ||
       std::memcmp(last.units, units.data(), limit * sizeof(char16_t)) == 0)) {
    return last.name;
  }
  return ConvertNewName(units, limit, chars, code_page);
}

// Where a price's digits end in RowValues::price: the scale line's field is
// the kScalePriceWidth bytes before, and the copy of a PLU list field takes
// kPriceCopy bytes from its first digit.
constexpr size_t kPriceEnd = 16;
constexpr size_t kPriceCopy = 16;
static_assert(kListPriceWidth <= kPriceCopy && kScalePriceWidth <= kPriceEnd,
              "a field's digits lie in the price's bytes");

// "00" to "99": the two digits of each number below 100, in turn.
struct DigitPairs {
  char digits[200] = {};
  constexpr DigitPairs() {
    for (int i = 0; i < 100; ++i) {
      digits[2 * i] = static_cast<char>('0' + i / 10);
      digits[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kDigitPairs;

// Writes the 8 digits of `value` (below 10^8), leading zeros included, at
// `at`.
void EightDigits(uint32_t value, char* at) {
  const uint32_t high = value / 10000;
  const uint32_t low = value % 10000;
  std::memcpy(at, kDigitPairs.digits + 2 * (high / 100), 2);
  std::memcpy(at + 2, kDigitPairs.digits + 2 * (high % 100), 2);
  std::memcpy(at + 4, kDigitPairs.digits + 2 * (low / 100), 2);
  std::memcpy(at + 6, kDigitPairs.digits + 2 * (low % 100), 2);
}

// ShortPriceValue for a price as the database's decimal type of two places
// gives it ("1234.50"), nearly every price, when it is below 10^8
// hundredths (at most six digits before the point): true with
// `*hundredths` set; false, leaving it, for any other text.
bool TwoPlacePrice(std::string_view text, uint32_t* hundredths) {
  const char* const p = text.data();
  const size_t size = text.size();
  if (size < 4 || size > 9 || p[size - 3] != '.') return false;
  uint32_t value = 0;
  for (size_t i = 0; i < size - 3; ++i) {
    const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
    if (digit > 9) return false;
    value = value * 10 + digit;
  }
  const unsigned tenths = static_cast<unsigned char>(p[size - 2]) - '0';
  const unsigned cents = static_cast<unsigned char>(p[size - 1]) - '0';
  if (tenths > 9 || cents > 9) return false;
  *hundredths = value * 100 + tenths * 10 + cents;
  return true;
}

// What both lines take from the row, read once: the PLU code and the price
// in hundredths as digits, "-" first when negative.
struct RowValues {
  char plu[kPluWidth];
  uint16_t plu_number = 0;
  // The price's digits ("-" first when negative) are the last price_size
  // of the first kPriceEnd bytes, after '0's, when price_size is at most
  // kPriceEnd; a longer price fits no line and is not written here.
  char price[kPriceEnd + kPriceCopy];
  size_t price_size = 0;
  bool negative = false;
  // The price in hundredths, when both lines take it.
  uint32_t hundredths = 0;

  std::string_view price_digits() const {
    return std::string_view(price + kPriceEnd - price_size, price_size);
  }
};

// The fault that fails both lines (the barcode is looked at before the
// price: null, then cut, then no number), or kNone with `values` filled.
LineFault ReadRowValues(const ProductRowView& row, RowValues* values) {
  if (!PluCode(row.barcode, values->plu, &values->plu_number)) {
    return LineFault::kBarcodeNotNumber;
  }
  if (row.price_null) return LineFault::kNoPrice;
  // Only the beginning of such a text was read, so its number is unknown:
  // the row is told as one whose price does not fit, never written.
  if (row.price_too_long) return LineFault::kPriceTooLong;
  uint32_t two_places;
  uint64_t value;
  if (TwoPlacePrice(row.price, &two_places)) {
    value = two_places;
  } else if (!ShortPriceValue(row.price, &value) || value >= 100000000) {
    value = UINT64_MAX;
  }
  if (value < 100000000) {
    // The eight digits that both fields take, counted from the first that
    // is not a leading zero ("0" for zero).
    char* const eight = values->price + kPriceEnd - kScalePriceWidth;
    EightDigits(static_cast<uint32_t>(value), eight);
    uint64_t zeros;
    std::memcpy(&zeros, eight, sizeof zeros);
    zeros ^= 0x3030303030303030u;  // little-endian: the first digit lowest
    values->price_size =
        zeros == 0 ? 1
                   : kScalePriceWidth -
                         static_cast<size_t>(__builtin_ctzll(zeros)) / 8;
    values->hundredths = static_cast<uint32_t>(value);
    return LineFault::kNone;
  }
  std::string digits;
  if (!PriceInHundredths(row.price, &digits)) {
    return LineFault::kPriceNotNumber;
  }
  values->price_size = digits.size();
  values->negative = digits[0] == '-';
  if (digits.size() <= kPriceEnd) {
    std::memset(values->price, '0', kPriceEnd);
    std::memcpy(values->price + kPriceEnd - digits.size(), digits.data(),
                digits.size());
  }
  if (!values->negative && digits.size() <= kScalePriceWidth) {
    for (char c : digits) {
      values->hundredths =
          values->hundredths * 10 + static_cast<uint32_t>(c - '0');
    }
  }
  return LineFault::kNone;
}

// Whether the price fits the scale line's picture "#00000000" (at least
// eight digits) uncut: eight digits of hundredths at most, and no "-" in
// front, which would make nine characters of any negative price.
LineFault ScalePriceFault(const RowValues& values) {
  if (values.negative) return LineFault::kPriceNegative;
  if (values.price_size > kScalePriceWidth) return LineFault::kPriceTooLong;
  return LineFault::kNone;
}

// Whether the price fits the PLU list's picture "#" uncut: 9 characters,
// "-" included.
LineFault ListPriceFault(const RowValues& values) {
  if (values.price_size > kListPriceWidth) return LineFault::kPriceTooLong;
  return LineFault::kNone;
}

// Copies `text` to `*at` and moves `*at` past it. An empty view may have no
// data at all, which memcpy may not be given.
void Put(std::string_view text, char** at) {
  if (text.empty()) return;
  std::memcpy(*at, text.data(), text.size());
  *at += text.size();
}

// Each writes its line at `at`, which has room for it, and returns its size.

size_t WriteScaleLine(const RowValues& values, const NameBytes& name,
                      char* at) {
  const std::string_view plu_code(values.plu, kPluWidth);
  char* const start = at;
  Put(kScaleLinePrefix, &at);
  Put(plu_code, &at);
  Put(kScalePluGap, &at);
  // The name cut to its field, filled with spaces.
  Put(std::string_view(name.bytes, kScaleNameWidth), &at);
  Put(plu_code, &at);
  // The picture "#00000000".
  std::memcpy(at, values.price + kPriceEnd - kScalePriceWidth,
              kScalePriceWidth);
  at += kScalePriceWidth;
  Put(kScaleLineSuffix, &at);
  return static_cast<size_t>(at - start);
}

size_t WritePluListLine(const RowValues& values, const NameBytes& name,
                        char* at) {
  char* const start = at;
  Put(kPluListHead, &at);
  // The whole field's bytes in one copy of a known size; what follows the
  // name is written over.
  std::memcpy(at, name.bytes, kListNameWidth);
  at += std::min(name.size, kListNameWidth);
  Put(kPluListBeforePlu, &at);
  Put(std::string_view(values.plu, kPluWidth), &at);
  Put(kPluListBeforePrice, &at);
  // The picture "#": nothing at all for zero. The copy's bytes after the
  // digits are written over.
  if (values.price_digits() != "0") {
    std::memcpy(at, values.price + kPriceEnd - values.price_size, kPriceCopy);
    at += values.price_size;
  }
  Put(kPluListTail, &at);
  return static_cast<size_t>(at - start);
}

// Both lines into whatever holds them: the faults, and each line that can
// be built given to `scale` or `list` with the name's bytes for it (a
// caller that wants one line gives the other a function that does
// nothing).
template <typename Scale, typename List>
LineFaults BuildBoth(const ProductRowView& row, NameCodePage* code_page,
                     const Scale& scale, const List& list) {
  RowValues values;
  const LineFault fault = ReadRowValues(row, &values);
  if (fault != LineFault::kNone) return LineFaults{fault, fault};
  LineFaults faults;
  faults.scale_line = ScalePriceFault(values);
  faults.plu_list_line = ListPriceFault(values);
  const bool scale_built = faults.scale_line == LineFault::kNone;
  const bool list_built = faults.plu_list_line == LineFault::kNone;
  if (!scale_built && !list_built) return faults;
  // The name is converted once, as far as the longer of the lines built
  // takes it, and is exact when the characters those lines hold are.
  const NameBytes& name = ConvertName(
      row.name, list_built ? kListNameWidth : kScaleNameWidth, code_page);
  faults.name_exact = name.exact;
  if (scale_built) scale(values, name);
  if (list_built) list(values, name);
  if (scale_built && list_built) {
    faults.plu = values.plu_number;
    faults.hundredths = values.hundredths;
    faults.name = &name;
  }
  return faults;
}

}  // namespace

uint16_t NameCodePage::Learn(char32_t c) {
  if (IsControl(c)) return kKnown | kExact | ' ';
  char b;
  const bool exact = WriteAnsi(std::u32string_view(&c, 1), &b);
  if (static_cast<unsigned char>(b) < 0x20 || b == 0x7F) b = ' ';
  return static_cast<uint16_t>(kKnown | (exact ? kExact : 0) |
                               static_cast<unsigned char>(b));
}

LineFaults BuildLines(const ProductRow& row, LineBuffer* scale_line,
                      LineBuffer* plu_list_line) {
  NameCodePage names;
  LineAt scale{scale_line->bytes};
  LineAt list{plu_list_line->bytes};
  LineFaults faults = BuildLines(ViewOf(row), &names, &scale, &list);
  faults.name = nullptr;
  scale_line->size = scale.size;
  plu_list_line->size = list.size;
  return faults;
}

LineFaults BuildLines(const ProductRowView& row, NameCodePage* names,
                      LineAt* scale_line, LineAt* plu_list_line) {
  scale_line->size = 0;
  plu_list_line->size = 0;
  return BuildBoth(
      row, names,
      [&](const RowValues& values, const NameBytes& name) {
        scale_line->size = WriteScaleLine(values, name, scale_line->bytes);
      },
      [&](const RowValues& values, const NameBytes& name) {
        plu_list_line->size =
            WritePluListLine(values, name, plu_list_line->bytes);
      });
}

}  // namespace terazi
