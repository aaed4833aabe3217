// The two record layouts of the scale export: the 56-character scale line of
// TERAZI.txt and the 21-field tab-separated line of the PLU list.
#ifndef TERAZI_EXPORT_RECORDS_H_
#define TERAZI_EXPORT_RECORDS_H_

#include <string>

#include "posdb/product_row.h"

namespace terazi {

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

// Appends the row's scale line (56 characters, no line end) to `out` and
// returns kNone; returns the fault and appends nothing when the line cannot
// be built. Its price field takes 0 to 999,999.99 (eight digits of
// hundredths).
LineFault BuildScaleLine(const ProductRow& row, std::u32string* out);

// Appends the row's PLU list line (21 tab-separated fields, no line end) to
// `out` and returns kNone; returns the fault and appends nothing when the
// line cannot be built. Its price field takes what is written in 9
// characters: -999,999.99 to 9,999,999.99.
LineFault BuildPluListLine(const ProductRow& row, std::u32string* out);

}  // namespace terazi

#endif  // TERAZI_EXPORT_RECORDS_H_
