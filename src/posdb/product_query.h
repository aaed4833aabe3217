// The product query: every price row of a menu item that has a barcode, read
// once, forward only.
#ifndef TERAZI_POSDB_PRODUCT_QUERY_H_
#define TERAZI_POSDB_PRODUCT_QUERY_H_

#include <cstddef>
#include <string>
#include <vector>

#include "odbc_api.h"
#include "platform/status.h"
#include "posdb/odbc.h"
#include "posdb/product_row.h"

namespace terazi {

// The query text, sent unchanged: one line of 407 characters whose runs of
// blanks are part of it.
extern const char kProductQuery[];

// How rows leave the driver. kAuto picks the fastest way the driver allows;
// the others exist so that each way can be tested against one driver.
enum class FetchMode {
  kAuto,
  // A bound row array of kRowArraySize rows; a value longer than its buffer
  // is read again with SQLGetData after positioning on its row. Needs a
  // driver with SQL_GD_BLOCK, SQL_GD_BOUND and SQL_CA1_POS_POSITION; kAuto
  // also picks it for a driver that can read values only with SQLGetData
  // when the columns' declared sizes fit the buffers, and then fails the
  // walk at a value longer than its declared size.
  kRowArray,
  // One bound row per fetch; a value longer than its buffer is read again
  // with SQLGetData. Needs SQL_GD_BOUND: without it a driver may hand out
  // only the rest of the value after the part the fetch cut (FreeTDS does).
  kSingleRow,
  // One row per fetch, every value read with SQLGetData in column order.
  kGetData,
};

// An open product query on a connection. Reading allocates nothing per row
// except when a value is longer than the bound buffers hold.
class ProductQuery {
 public:
  static constexpr size_t kRowArraySize = 256;

  ProductQuery() = default;
  ProductQuery(const ProductQuery&) = delete;
  ProductQuery& operator=(const ProductQuery&) = delete;

  // Runs the query on `connection`, which must outlive the query, and finds
  // the columns "barcode", "Name" and "Price" by name, regardless of letter
  // case (the first of equal names counts). Fails when the server rejects the
  // query or a column is missing.
  Status Open(const OdbcConnection& connection,
              FetchMode mode = FetchMode::kAuto);

  // Moves to the next row and fills `row` (whose buffers are reused);
  // `*has_row` becomes false after the last row. A failure ends the walk.
  Status Next(ProductRow* row, bool* has_row);

  // Ends the query and frees the statement.
  void Close();

  // The way rows are being read; kAuto before Open.
  FetchMode mode() const { return mode_; }

 private:
  // A result column read as text: its number, the C type it is read as and
  // a buffer of `width` bytes per row in the row array.
  struct Column {
    SQLUSMALLINT number = 0;
    SQLSMALLINT c_type = SQL_C_WCHAR;
    SQLLEN width = 0;
    // The column's size as described by the driver (characters or digits;
    // 0 when unknown).
    SQLULEN declared_size = 0;
    std::vector<unsigned char> data;
    std::vector<SQLLEN> indicator;
  };

  Status FindColumns();
  // True when no value of the three columns can be longer than its buffer.
  bool ValuesAlwaysFit() const;
  Status Bind(size_t rows);
  Status Fetch();
  // Reads the current row's value of `column` whole with SQLGetData into
  // `wide` or `narrow` (by its C type); `*null` for SQL NULL.
  Status GetWhole(const Column& column, bool* null);
  Status ReadRow(size_t index, ProductRow* row);
  Status ReadText(const Column& column, size_t index, TextValue* value);
  Status ReadPrice(const Column& column, size_t index, ProductRow* row);

  OdbcStatement statement_;
  FetchMode mode_ = FetchMode::kAuto;
  bool bound_ = false;
  // A row array chosen because values fit: a longer one cannot be read again.
  bool values_always_fit_ = false;
  Column barcode_;
  Column name_;
  Column price_;
  size_t rows_in_set_ = 0;
  size_t next_in_set_ = 0;
  bool done_ = false;
  SQLULEN rows_fetched_ = 0;
  std::vector<SQLUSMALLINT> row_status_;
  // Reused for values longer than their bound buffer.
  std::u16string wide_;
  std::string narrow_;
  std::vector<unsigned char> chunk_;
};

}  // namespace terazi

#endif  // TERAZI_POSDB_PRODUCT_QUERY_H_
