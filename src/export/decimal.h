// Exact decimal arithmetic on price texts.
#ifndef TERAZI_EXPORT_DECIMAL_H_
#define TERAZI_EXPORT_DECIMAL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace terazi {

// Reads `text` as a decimal number (optional sign, digits with an optional
// fraction, an optional exponent: "12.50", "-3", ".5", "1.0e-07", "1E+3";
// blanks around it allowed), multiplies it by 100 exactly and rounds to a
// whole number with halves away from zero. Stores that whole number in
// `hundredths` as plain decimal digits, "-" first when negative, no leading
// zeros ("0" for zero; never "-0"). Returns false for a text that is not such
// a number. No binary floating point is involved, so any size is exact.
bool PriceInHundredths(std::string_view text, std::string *hundredths);

// The most digits ShortPriceInHundredths writes: 15 before the point, two
// after it, and one more when rounding carries out of them.
constexpr size_t kShortPriceDigits = 18;

// PriceInHundredths for the form nearly every price text has ("12.50", "7",
// "0.125", "12.5000"): at most 15 digits, then nothing or a point and any
// number of digits, worked out in one machine word. Writes the digits that
// PriceInHundredths would store to `digits` (room for kShortPriceDigits) and
// returns how many; returns 0, writing nothing, for any other text.
size_t ShortPriceInHundredths(std::string_view text, char *digits);

// The number ShortPriceInHundredths writes, for a text of that form: true
// with `*hundredths` set; false, leaving it, for any other text.
bool ShortPriceValue(std::string_view text, uint64_t *hundredths);

// A decimal number as written in a text: the value is the digits of `whole`
// followed by those of `fraction`, read as one integer, times
// 10^(exponent - fraction's length), negative when `negative`. The views
// point into the text read.
struct DecimalText {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
  // Read with saturation at a magnitude far past any accepted result.
  int64_t exponent = 0;
};

// The reading half of PriceInHundredths: false for a text that is not such a
// number.
bool ParseDecimal(std::string_view text, DecimalText *number);

// The rounding half: `number` times 100, rounded to a whole number with
// halves away from zero, written as PriceInHundredths writes it. False when
// the result would have more digits than any price could need.
bool RoundToHundredths(const DecimalText &number, std::string *hundredths);

}  // namespace terazi

#endif  // TERAZI_EXPORT_DECIMAL_H_
