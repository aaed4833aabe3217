// One row of the product query, as the export reads it.
#ifndef TERAZI_POSDB_PRODUCT_ROW_H_
#define TERAZI_POSDB_PRODUCT_ROW_H_

#include <cstddef>
#include <string>

namespace terazi {

// How many characters of a name or barcode a row holds. Nothing shows more
// than the first 40 characters of either (the scale name 21, the list name
// 25, a message 40), and a text of 41 characters or more is shown cut with
// "…": keeping 41 makes every line and message the same as the whole value
// would, while the rest of a value of any length is never read. A message
// that shows more of a name or barcode needs this raised with it.
constexpr std::size_t kKeptTextChars = 41;

// How many characters of a price's text a row holds: more than any decimal
// text a driver gives for a number type (38 digits, sign, point and a zero
// before it), so a longer text is no price either field can hold.
constexpr std::size_t kKeptPriceChars = 63;

// A text column's value; `null` is true for SQL NULL, and `text` then empty.
// `text` holds the value's first kKeptTextChars characters at most, in
// UTF-16 as the driver gave it: a character is a code point, a surrogate
// pair one and a lone surrogate one (read as U+FFFD, unicode.h), so it is
// counted with Utf16CodePoints, never by its units.
struct TextValue {
  bool null = true;
  std::u16string text;
};

// The three fields of a product row that the export reads ("barcode", "Name"
// and "Price"). Price is kept as the decimal text the driver delivers
// ("12.50", "12.5000", "1.0e-07"), never as a binary floating-point number.
struct ProductRow {
  TextValue barcode;
  TextValue name;
  bool price_null = true;
  // True when the price's text is longer than kKeptPriceChars characters;
  // `price` then holds only its beginning, which is not the price.
  bool price_too_long = false;
  std::string price;  // ASCII decimal text
};

}  // namespace terazi

#endif  // TERAZI_POSDB_PRODUCT_ROW_H_
