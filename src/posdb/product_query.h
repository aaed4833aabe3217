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

// How rows leave the driver. kAuto picks kRowArray where it is safe and
// kGetData elsewhere; the others exist so that each way can be tested
// against every driver.
enum class FetchMode {
  kAuto,
  // A bound row array of kRowArraySize rows, for a result whose columns all
  // declare a size that their buffers hold (FreeTDS with nvarchar(n)). A
  // value longer than its declared size all the same is cut at its buffer,
  // which holds more than a row keeps.
  kRowArray,
  // One row per fetch, each value read with one SQLGetData call in column
  // order into a buffer of what a row keeps; the rest of a longer value is
  // left unread. Every driver supports it.
  kGetData,
};

// An open product query on a connection. Reading allocates nothing per row,
// and no value is read past what a row keeps (product_row.h), so time and
// memory do not grow with the length of a value.
class ProductQuery {
 public:
  static constexpr size_t kRowArraySize = 256;

  ProductQuery() = default;
  ProductQuery(const ProductQuery&) = delete;
  ProductQuery& operator=(const ProductQuery&) = delete;

  // Runs the query on `connection`, which must outlive the query, and finds
  // the columns "barcode", "Name" and "Price" by name, regardless of letter
  // case (the first of equal names counts). Fails when the server rejects the
  // query, a column is missing or the driver refuses a statement attribute
  // the chosen way of reading needs.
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
    // 0 when unknown, as for nvarchar(max)).
    SQLULEN declared_size = 0;
    std::vector<unsigned char> data;
    std::vector<SQLLEN> indicator;
  };

  Status FindColumns();
  // True when no value of the three columns can be longer than its buffer.
  bool ValuesAlwaysFit() const;
  // Sets a statement attribute the reading relies on; a refusal fails.
  Status SetAttribute(SQLINTEGER attribute, SQLPOINTER value);
  Status Bind(size_t rows);
  Status Fetch();
  Status ReadRow(size_t index, ProductRow* row);
  // Reads the current row's value of `column` with one SQLGetData call
  // into `chunk_`; `*bytes` is how much of it holds the value, `*cut` is
  // true when the value goes on, `*null` for SQL NULL.
  Status GetPart(const Column& column, size_t* bytes, bool* cut, bool* null);
  // Where the value of `column` in row `index` of the fetched set is: in the
  // bound array, or read by GetPart; `bytes`, `cut` and `null` as there.
  struct HeldValue {
    const unsigned char* data = nullptr;
    size_t bytes = 0;
    bool cut = false;
    bool null = false;
  };
  Status Locate(const Column& column, size_t index, HeldValue* value);
  Status ReadText(const Column& column, size_t index, TextValue* value);
  Status ReadPrice(const Column& column, size_t index, ProductRow* row);

  OdbcStatement statement_;
  FetchMode mode_ = FetchMode::kAuto;
  bool bound_ = false;
  Column barcode_;
  Column name_;
  Column price_;
  size_t rows_in_set_ = 0;
  size_t next_in_set_ = 0;
  bool done_ = false;
  SQLULEN rows_fetched_ = 0;
  std::vector<SQLUSMALLINT> row_status_;
  // The buffer of SQLGetData, reused.
  std::vector<unsigned char> chunk_;
};

}  // namespace terazi

#endif  // TERAZI_POSDB_PRODUCT_QUERY_H_
