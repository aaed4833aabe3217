// One row of the product query, as the export reads it.
#ifndef TERAZI_POSDB_PRODUCT_ROW_H_
#define TERAZI_POSDB_PRODUCT_ROW_H_

#include <cstddef>
#include <string>
#include <string_view>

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

// A product row as read where it lies (the driver's buffers, a row kept
// elsewhere): the same fields as ProductRow, the texts viewed rather than
// copied, valid as long as what they view is left as it is.
struct TextView {
  bool null = true;
  std::u16string_view text;
};

struct ProductRowView {
  TextView barcode;
  TextView name;
  bool price_null = true;
  bool price_too_long = false;
  std::string_view price;
};

inline ProductRowView ViewOf(const ProductRow& row) {
  ProductRowView view;
  view.barcode = {row.barcode.null, row.barcode.text};
  view.name = {row.name.null, row.name.text};
  view.price_null = row.price_null;
  view.price_too_long = row.price_too_long;
  view.price = row.price;
  return view;
}

// Fills `row` (whose buffers are reused) with a copy of the row `view`
// views.
inline void CopyRow(const ProductRowView& view, ProductRow* row) {
  row->barcode.null = view.barcode.null;
  row->barcode.text.assign(view.barcode.text);
  row->name.null = view.name.null;
  row->name.text.assign(view.name.text);
  row->price_null = view.price_null;
  row->price_too_long = view.price_too_long;
  row->price.assign(view.price);
}

}  // namespace terazi

#endif  // TERAZI_POSDB_PRODUCT_ROW_H_
