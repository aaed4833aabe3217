// A product query's rows one at a time, for tests that look at each row.
#ifndef TERAZI_TESTING_ROW_BY_ROW_H_
#define TERAZI_TESTING_ROW_BY_ROW_H_

#include <cstddef>

#include "platform/status.h"
#include "posdb/product_query.h"
#include "posdb/product_row.h"

namespace terazi {

// Hands out the rows of an open query one by one, fetched in sets as the
// row walk fetches them (ProductQuery::Fetch).
class RowByRow {
 public:
  // `query` must outlive this.
  explicit RowByRow(ProductQuery* query) : query_(query) {}

  // Moves to the next row and fills `row` (whose buffers are reused);
  // `*has_row` becomes false after the last row. A failure (a query that is
  // not open among them) ends the walk.
  Status Next(ProductRow* row, bool* has_row) {
    *has_row = false;
    while (next_ >= rows_.size()) {
      if (last_) return Status();
      next_ = 0;
      const Status s = query_->Fetch(&rows_, &last_);
      if (!s.ok()) return s;
    }
    rows_.Read(next_++, row);
    *has_row = true;
    return Status();
  }

 private:
  ProductQuery* query_;
  FetchedRows rows_;
  size_t next_ = 0;
  bool last_ = false;
};

}  // namespace terazi

#endif  // TERAZI_TESTING_ROW_BY_ROW_H_
