#include "export/records.h"

#include <algorithm>
#include <string_view>

#include "export/decimal.h"
#include "platform/codepage.h"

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
  const std::u32string& b = barcode.text;
  if (barcode.null || b.size() != kPluWidth) return false;
  size_t i = 0;
  while (i < b.size() && b[i] == U' ') ++i;
  const size_t digits_begin = i;
  while (i < b.size() && b[i] >= U'0' && b[i] <= U'9') ++i;
  const size_t digits_end = i;
  while (i < b.size() && b[i] == U' ') ++i;
  if (i != b.size() || digits_begin == digits_end) return false;

  size_t k = digits_begin;
  while (k < digits_end && b[k] == U'0') ++k;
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

// Appends the first `width` characters of the name (none for a null name),
// filled with spaces to `width` when `fill` is set, each control character
// as a space. Returns false when the code page could not write a character
// of them exactly (a best fit or '?'). The code page gives a byte below 0x20
// or DEL only for those controls themselves, whatever its best fit, and the
// bytes are looked at once more so that no such byte ever reaches a field.
bool AppendName(const TextValue& name, size_t width, bool fill,
                std::string* out) {
  const size_t n = name.null ? 0 : std::min(name.text.size(), width);
  std::u32string_view text = std::u32string_view(name.text).substr(0, n);
  std::u32string cleaned;
  if (std::any_of(text.begin(), text.end(), IsControl)) {
    cleaned.assign(text);
    std::replace_if(cleaned.begin(), cleaned.end(), IsControl, U' ');
    text = cleaned;
  }
  const size_t start = out->size();
  const bool exact = AppendAnsi(text, out);
  for (size_t k = start; k < out->size(); ++k) {
    char& c = (*out)[k];
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  if (fill) out->append(width - n, ' ');
  return exact;
}

// The price in hundredths as digits, "-" first when negative; the fault
// when the price is null or not a number.
LineFault Hundredths(const ProductRow& row, std::string* hundredths) {
  if (row.price_null) return LineFault::kNoPrice;
  // Only the beginning of such a text was read, so its number is unknown:
  // the row is told as one whose price does not fit, never written.
  if (row.price_too_long) return LineFault::kPriceTooLong;
  if (!PriceInHundredths(row.price, hundredths)) {
    return LineFault::kPriceNotNumber;
  }
  return LineFault::kNone;
}

// Whether the price fits the scale line's picture "#00000000" (at least
// eight digits) uncut: eight digits of hundredths at most, and no "-" in
// front, which would make nine characters of any negative price.
LineFault ScalePriceFault(std::string_view hundredths) {
  if (hundredths[0] == '-') return LineFault::kPriceNegative;
  if (hundredths.size() > kScalePriceWidth) return LineFault::kPriceTooLong;
  return LineFault::kNone;
}

void AppendScalePrice(std::string_view hundredths, std::string* out) {
  out->append(kScalePriceWidth - hundredths.size(), '0');
  out->append(hundredths);
}

// Whether the price fits the PLU list's picture "#" uncut: 9 characters,
// "-" included.
LineFault ListPriceFault(std::string_view hundredths) {
  if (hundredths.size() > kListPriceWidth) return LineFault::kPriceTooLong;
  return LineFault::kNone;
}

// The picture "#": nothing at all for zero.
void AppendListPrice(std::string_view hundredths, std::string* out) {
  if (hundredths != "0") out->append(hundredths);
}

// What both lines take from the row, read once: the PLU code and the price
// in hundredths.
struct RowValues {
  char plu[kPluWidth];
  std::string hundredths;  // a price's few digits stay in the inline buffer
};

// The fault that fails both lines (the barcode is looked at before the
// price), or kNone with `values` filled.
LineFault ReadRowValues(const ProductRow& row, RowValues* values) {
  if (!PluCode(row.barcode, values->plu)) return LineFault::kBarcodeNotNumber;
  return Hundredths(row, &values->hundredths);
}

// Every check comes before the first character is appended, so a failed
// line leaves `out` as it was.
// `*name_exact` is set to false when the name's letters were not all
// written exactly, and left alone otherwise.
LineFault AppendScaleLine(const ProductRow& row, const RowValues& values,
                          std::string* out, bool* name_exact) {
  const LineFault fault = ScalePriceFault(values.hundredths);
  if (fault != LineFault::kNone) return fault;
  const std::string_view plu_code(values.plu, kPluWidth);
  out->append(kScaleLinePrefix);
  out->append(plu_code);
  out->append(kScalePluGap);
  if (!AppendName(row.name, kScaleNameWidth, /*fill=*/true, out)) {
    *name_exact = false;
  }
  out->append(plu_code);
  AppendScalePrice(values.hundredths, out);
  out->append(kScaleLineSuffix);
  return LineFault::kNone;
}

LineFault AppendPluListLine(const ProductRow& row, const RowValues& values,
                            std::string* out, bool* name_exact) {
  const LineFault fault = ListPriceFault(values.hundredths);
  if (fault != LineFault::kNone) return fault;
  out->append(kPluListHead);
  if (!AppendName(row.name, kListNameWidth, /*fill=*/false, out)) {
    *name_exact = false;
  }
  out->append(kPluListBeforePlu);
  out->append(values.plu, kPluWidth);
  out->append(kPluListBeforePrice);
  AppendListPrice(values.hundredths, out);
  out->append(kPluListTail);
  return LineFault::kNone;
}

}  // namespace

LineFault BuildScaleLine(const ProductRow& row, std::string* out) {
  RowValues values;
  const LineFault fault = ReadRowValues(row, &values);
  if (fault != LineFault::kNone) return fault;
  bool name_exact = true;
  return AppendScaleLine(row, values, out, &name_exact);
}

LineFault BuildPluListLine(const ProductRow& row, std::string* out) {
  RowValues values;
  const LineFault fault = ReadRowValues(row, &values);
  if (fault != LineFault::kNone) return fault;
  bool name_exact = true;
  return AppendPluListLine(row, values, out, &name_exact);
}

LineFaults BuildLines(const ProductRow& row, std::string* scale_line,
                      std::string* plu_list_line) {
  RowValues values;
  const LineFault fault = ReadRowValues(row, &values);
  if (fault != LineFault::kNone) return LineFaults{fault, fault};
  LineFaults faults;
  faults.scale_line =
      AppendScaleLine(row, values, scale_line, &faults.name_exact);
  faults.plu_list_line =
      AppendPluListLine(row, values, plu_list_line, &faults.name_exact);
  return faults;
}

}  // namespace terazi
