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
bool PluCode(const TextValue& barcode, char plu[kPluWidth]) {
  // Spaces and digits are one unit each, so a barcode of other than 4 units
  // is no number of 4 characters either.
  const std::u16string& b = barcode.text;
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
  for (; k < digits_end; ++k) plu[n++] = static_cast<char>(b[k]);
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
  char bytes[std::max(kScaleNameWidth, kListNameWidth)];
  size_t size = 0;
  // False when the code page could not write a character of them exactly
  // (a best fit or '?').
  bool exact = true;

  std::string_view first(size_t chars) const {
    return std::string_view(bytes, std::min(size, chars));
  }
};

// The first `chars` characters of the name (none for a null name), each
// control character as a space. The code page gives a byte below 0x20 or
// DEL only for those controls themselves, whatever its best fit, and the
// bytes are looked at once more so that no such byte ever reaches a field.
void ConvertName(const TextValue& name, size_t chars, NameBytes* out) {
  const std::u16string_view units =
      name.null ? std::u16string_view() : std::u16string_view(name.text);
  out->exact = true;
  // Printable ASCII, most of any menu text, is one unit a character and its
  // own byte in every ANSI code page; the code page is asked only from the
  // first other unit.
  const size_t limit = std::min(units.size(), chars);
  size_t ascii = 0;
  for (; ascii < limit; ++ascii) {
    const char16_t u = units[ascii];
    if (u < 0x20 || u >= 0x7F) break;
    out->bytes[ascii] = static_cast<char>(u);
  }
  if (ascii == limit) {
    out->size = limit;
    return;
  }
  char32_t cleaned[sizeof out->bytes];
  const size_t n =
      ascii + DecodeUtf16(units.substr(ascii), chars - ascii, cleaned + ascii);
  for (size_t k = ascii; k < n; ++k) {
    if (IsControl(cleaned[k])) cleaned[k] = U' ';
  }
  out->size = n;
  out->exact = WriteAnsi(std::u32string_view(cleaned + ascii, n - ascii),
                         out->bytes + ascii);
  for (size_t k = ascii; k < n; ++k) {
    char& c = out->bytes[k];
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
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
  std::string_view hundredths;  // in one of the two below
  char short_digits[kShortPriceDigits];
  std::string digits;  // of a price of any other form
};

// The fault that fails both lines (the barcode is looked at before the
// price: null, then cut, then no number), or kNone with `values` filled.
LineFault ReadRowValues(const ProductRow& row, RowValues* values) {
  if (!PluCode(row.barcode, values->plu)) return LineFault::kBarcodeNotNumber;
  if (row.price_null) return LineFault::kNoPrice;
  // Only the beginning of such a text was read, so its number is unknown:
  // the row is told as one whose price does not fit, never written.
  if (row.price_too_long) return LineFault::kPriceTooLong;
  const size_t n = ShortPriceInHundredths(row.price, values->short_digits);
  if (n > 0) {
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

// `name` holds at most kScaleNameWidth bytes.
size_t WriteScaleLine(const RowValues& values, std::string_view name,
                      char* at) {
  const std::string_view plu_code(values.plu, kPluWidth);
  char* const start = at;
  Put(kScaleLinePrefix, &at);
  Put(plu_code, &at);
  Put(kScalePluGap, &at);
  Put(name, &at);
  Fill(' ', kScaleNameWidth - name.size(), &at);
  Put(plu_code, &at);
  // The picture "#00000000".
  Fill('0', kScalePriceWidth - values.hundredths.size(), &at);
  Put(values.hundredths, &at);
  Put(kScaleLineSuffix, &at);
  return static_cast<size_t>(at - start);
}

// `name` holds at most kListNameWidth bytes.
size_t WritePluListLine(const RowValues& values, std::string_view name,
                        char* at) {
  char* const start = at;
  Put(kPluListHead, &at);
  Put(name, &at);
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
void AppendScaleLine(const RowValues& values, std::string_view name,
                     std::string* out) {
  char line[kScaleLineWidth];
  out->append(line, WriteScaleLine(values, name, line));
}

void AppendPluListLine(const RowValues& values, std::string_view name,
                       std::string* out) {
  char line[kLongestPluListLine];
  out->append(line, WritePluListLine(values, name, line));
}

// Both lines into whatever holds them: the faults, and each line that can
// be built given to `scale` or `list` with the name's bytes for it (a
// caller that wants one line gives the other a function that does
// nothing).
template <typename Scale, typename List>
LineFaults BuildBoth(const ProductRow& row, const Scale& scale,
                     const List& list) {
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
  ConvertName(row.name, list_built ? kListNameWidth : kScaleNameWidth, &name);
  faults.name_exact = name.exact;
  if (scale_built) scale(values, name.first(kScaleNameWidth));
  if (list_built) list(values, name.first(kListNameWidth));
  return faults;
}

}  // namespace

LineFault BuildScaleLine(const ProductRow& row, std::string* out) {
  return BuildBoth(
             row,
             [&](const RowValues& values, std::string_view name) {
               AppendScaleLine(values, name, out);
             },
             [](const RowValues&, std::string_view) {})
      .scale_line;
}

LineFault BuildPluListLine(const ProductRow& row, std::string* out) {
  return BuildBoth(
             row, [](const RowValues&, std::string_view) {},
             [&](const RowValues& values, std::string_view name) {
               AppendPluListLine(values, name, out);
             })
      .plu_list_line;
}

LineFaults BuildLines(const ProductRow& row, std::string* scale_line,
                      std::string* plu_list_line) {
  return BuildBoth(
      row,
      [&](const RowValues& values, std::string_view name) {
        AppendScaleLine(values, name, scale_line);
      },
      [&](const RowValues& values, std::string_view name) {
        AppendPluListLine(values, name, plu_list_line);
      });
}

LineFaults BuildLines(const ProductRow& row, LineBuffer* scale_line,
                      LineBuffer* plu_list_line) {
  scale_line->size = 0;
  plu_list_line->size = 0;
  return BuildBoth(
      row,
      [&](const RowValues& values, std::string_view name) {
        scale_line->size = WriteScaleLine(values, name, scale_line->bytes);
      },
      [&](const RowValues& values, std::string_view name) {
        plu_list_line->size =
            WritePluListLine(values, name, plu_list_line->bytes);
      });
}

}  // namespace terazi
