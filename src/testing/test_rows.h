// Product rows for tests, made from UTF-8 texts.
#ifndef TERAZI_TESTING_TEST_ROWS_H_
#define TERAZI_TESTING_TEST_ROWS_H_

#include "platform/unicode.h"
#include "posdb/product_row.h"

namespace terazi {

// The product row of these texts; a null pointer stands for SQL NULL (the
// price is NULL when not given).
inline ProductRow ProductRowOf(const char* barcode, const char* name,
                               const char* price = nullptr) {
  ProductRow row;
  row.barcode.null = barcode == nullptr;
  if (barcode != nullptr) row.barcode.text = Utf8ToUtf16(barcode);
  row.name.null = name == nullptr;
  if (name != nullptr) row.name.text = Utf8ToUtf16(name);
  row.price_null = price == nullptr;
  if (price != nullptr) row.price = price;
  return row;
}

}  // namespace terazi

#endif  // TERAZI_TESTING_TEST_ROWS_H_
