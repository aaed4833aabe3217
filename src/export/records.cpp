#include "export/records.h"

#include <algorithm>
#include <charconv>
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

// A name's bytes as the lines take them: the first characters of the name,
// converted once for both lines (the scale line's are the first of the PLU
// list's).
struct NameBytes {
  // Spaces after the name's bytes, so that the scale line's name field is
  // the first kScaleNameWidth of them whatever the name's size.
  char bytes[std::max(kScaleNameWidth, kListNameWidth)];
  size_t size = 0;
  // False when the code page could not write a character of them exactly
  // (a best fit or '?').
  bool exact = true;

  NameBytes() { std::memset(bytes, ' ', sizeof bytes); }
};

// The first `chars` characters of the name (none for a null name), each
// control character as a space. The code page gives a byte below 0x20 or
// DEL only for those controls themselves, whatever its best fit, and the
// bytes are looked at once more (NameCodePage::Learn) so that no such byte
// ever reaches a field.
void ConvertName(const TextView& name, size_t chars, NameCodePage* code_page,
                 NameBytes* out) {
  const std::u16string_view units =
      name.null ? std::u16string_view() : name.text;
  // Up to the first surrogate, nearly always the whole name, a unit is a
  // character.
  const size_t limit = std::min(units.size(), chars);
  const char16_t* const unit = units.data();
  char* const bytes = out->bytes;
  uint16_t entries = NameCodePage::kExact;
  size_t k = 0;
  for (; k < limit; ++k) {
    const char16_t u = unit[k];
    // Printable ASCII, most of any menu text, is its own byte in every ANSI
    // code page.
    if (static_cast<char16_t>(u - 0x20) < 0x5F) {
      bytes[k] = static_cast<char>(u);
      continue;
    }
    if ((u & 0xF800) == 0xD800) break;
    const uint16_t entry = code_page->Of(u);
    bytes[k] = static_cast<char>(entry);
    entries &= entry;
  }
  size_t n = k;
  // From a surrogate on: a pair is one character, a lone surrogate U+FFFD.
  for (size_t i = k; n < chars && i < units.size(); ++n) {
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
  out->size = n;
  out->exact = (entries & NameCodePage::kExact) != 0;
}

// Whether the price fits the scale line's picture "#00000000" (at least
// eight digits) uncut: eight digits of hundredths at most, and no "-" in
// front, which would make nine characters of any negative price.
LineFault ScalePriceFault(std::string_view hundredths) {
  if (hundredths[0] == '-') return LineFault::kPriceNegative;
  if (hundredths.size() > kScalePriceWidth) return LineFault::kPriceTooLong;
  return LineFault::kNone;
}

// Whether the price fits the PLU list's picture "#" uncut: 9 characters,
// "-" included.
LineFault ListPriceFault(std::string_view hundredths) {
  if (hundredths.size() > kListPriceWidth) return LineFault::kPriceTooLong;
  return LineFault::kNone;
}

// What both lines take from the row, read once: the PLU code and the price
// in hundredths as digits, "-" first when negative.
struct RowValues {
  char plu[kPluWidth];
  uint16_t plu_number = 0;
  std::string_view hundredths;  // in one of the two below
  // The price in hundredths as a number, when it was of the short form
  // (ShortPriceValue).
  bool short_form = false;
  uint64_t short_value = 0;
  char short_digits[kShortPriceDigits];
  std::string digits;  // of a price of any other form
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
  if (ShortPriceValue(row.price, &values->short_value)) {
    values->short_form = true;
    const size_t n = static_cast<size_t>(
        std::to_chars(values->short_digits,
                      values->short_digits + kShortPriceDigits,
                      values->short_value)
            .ptr -
        values->short_digits);
    values->hundredths = std::string_view(values->short_digits, n);
    return LineFault::kNone;
  }
  if (!PriceInHundredths(row.price, &values->digits)) {
    return LineFault::kPriceNotNumber;
  }
  values->hundredths = values->digits;
  return LineFault::kNone;
}

// Copies `text` to `*at` and moves `*at` past it. An empty view may have no
// data at all, which memcpy may not be given.
void Put(std::string_view text, char** at) {
  if (text.empty()) return;
  std::memcpy(*at, text.data(), text.size());
  *at += text.size();
}

void Fill(char c, size_t n, char** at) {
  std::memset(*at, c, n);
  *at += n;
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
  Fill('0', kScalePriceWidth - values.hundredths.size(), &at);
  Put(values.hundredths, &at);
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
  // The picture "#": nothing at all for zero.
  if (values.hundredths != "0") Put(values.hundredths, &at);
  Put(kPluListTail, &at);
  return static_cast<size_t>(at - start);
}

// Every check comes before a line is written, so a failed line leaves its
// string as it was.
void AppendScaleLine(const RowValues& values, const NameBytes& name,
                     std::string* out) {
  char line[kScaleLineWidth];
  out->append(line, WriteScaleLine(values, name, line));
}

void AppendPluListLine(const RowValues& values, const NameBytes& name,
                       std::string* out) {
  char line[kLongestPluListLine];
  out->append(line, WritePluListLine(values, name, line));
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
  faults.scale_line = ScalePriceFault(values.hundredths);
  faults.plu_list_line = ListPriceFault(values.hundredths);
  const bool scale_built = faults.scale_line == LineFault::kNone;
  const bool list_built = faults.plu_list_line == LineFault::kNone;
  if (!scale_built && !list_built) return faults;
  // The name is converted once, as far as the longer of the lines built
  // takes it, and is exact when the characters those lines hold are.
  NameBytes name;
  ConvertName(row.name, list_built ? kListNameWidth : kScaleNameWidth,
              code_page, &name);
  faults.name_exact = name.exact;
  if (scale_built) scale(values, name);
  if (list_built) list(values, name);
  if (scale_built && list_built) {
    faults.plu = values.plu_number;
    // Eight digits at most, not negative: the scale line's price.
    uint32_t hundredths = 0;
    if (values.short_form) {
      hundredths = static_cast<uint32_t>(values.short_value);
    } else {
      for (char c : values.hundredths) {
        hundredths = hundredths * 10 + static_cast<uint32_t>(c - '0');
      }
    }
    faults.hundredths = hundredths;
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

LineFault BuildScaleLine(const ProductRow& row, std::string* out) {
  NameCodePage names;
  return BuildBoth(
             ViewOf(row), &names,
             [&](const RowValues& values, const NameBytes& name) {
               AppendScaleLine(values, name, out);
             },
             [](const RowValues&, const NameBytes&) {})
      .scale_line;
}

LineFault BuildPluListLine(const ProductRow& row, std::string* out) {
  NameCodePage names;
  return BuildBoth(
             ViewOf(row), &names, [](const RowValues&, const NameBytes&) {},
             [&](const RowValues& values, const NameBytes& name) {
               AppendPluListLine(values, name, out);
             })
      .plu_list_line;
}

LineFaults BuildLines(const ProductRow& row, std::string* scale_line,
                      std::string* plu_list_line) {
  NameCodePage names;
  return BuildBoth(
      ViewOf(row), &names,
      [&](const RowValues& values, const NameBytes& name) {
        AppendScaleLine(values, name, scale_line);
      },
      [&](const RowValues& values, const NameBytes& name) {
        AppendPluListLine(values, name, plu_list_line);
      });
}

LineFaults BuildLines(const ProductRow& row, LineBuffer* scale_line,
                      LineBuffer* plu_list_line) {
  NameCodePage names;
  LineAt scale{scale_line->bytes};
  LineAt list{plu_list_line->bytes};
  const LineFaults faults = BuildLines(ViewOf(row), &names, &scale, &list);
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
