// The product query: every price row of a menu item that has a barcode, read
// once, forward only.
#ifndef TERAZI_POSDB_PRODUCT_QUERY_H_
#define TERAZI_POSDB_PRODUCT_QUERY_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "odbc_api.h"
#include "platform/status.h"
#include "posdb/odbc.h"
#include "posdb/product_row.h"

namespace terazi {

// The query text, sent unchanged: one line of 407 characters whose runs of
// blanks are part of it.
extern const char kProductQuery[];

// ADO's default command timeout, given to the driver for each of the
// query's waits: a server that takes the query and then never answers (a
// table locked by another program) ends the run after it instead of never.
constexpr int kQueryTimeoutSeconds = 30;

// How rows leave the driver. kAuto picks kRowArray where the driver is known
// to keep a cut value's reading bounded and kGetData elsewhere; the others
// exist so that each way can be tested against every driver.
enum class FetchMode {
  kAuto,
  // A bound row array of kRowArraySize rows, each value into a buffer of
  // what a row keeps and a little more. A longer value comes back cut, its
  // length (or SQL_NO_TOTAL) in its indicator, which is all a row needs.
  kRowArray,
  // One row per fetch, each value read with one SQLGetData call in column
  // order into a buffer of what a row keeps; the rest of a longer value is
  // left unread. Every driver supports it.
  kGetData,
};

// The way kAuto takes for a driver whose file is named `driver_file`
// (SQL_DRIVER_NAME) and the three columns' declared sizes (0 for unknown):
// kRowArray where every value fits its buffer, and for FreeTDS and the
// SQLite3 driver, which read a value cut at a bound buffer no further than
// one SQLGetData call would (FreeTDS holds a whole value either way, cut by
// the server at its TextSize; the SQLite3 driver converts the value once);
// kGetData for any other driver with a column of unknown or larger size,
// which might read all of a long value into a bound buffer's place.
FetchMode ChooseFetchMode(std::string_view driver_file, size_t barcode_size,
                          size_t name_size, size_t price_size);

// Rows as the driver left them: up to kRowArraySize rows of the three
// values' first bytes and their indicators. Filled by ProductQuery::Fetch on
// the connection's thread, read out by Read on any thread, with no driver
// call; the buffers are kept from fill to fill.
class FetchedRows {
 public:
  static constexpr size_t kRows = 256;

  FetchedRows();

  // How many rows the last fill brought.
  size_t size() const { return count_; }

  // Fills `row` (whose buffers are reused) with row `index` < size(),
  // keeping what product_row.h says a row keeps.
  void Read(size_t index, ProductRow* row) const;
  // The same row viewed where the driver left it, with no copy: valid
  // until this is filled again.
  void Read(size_t index, ProductRowView* row) const;

 private:
  friend class ProductQuery;

  // One column's values: `width` bytes a row, terminator included.
  struct Values {
    SQLSMALLINT c_type = SQL_C_WCHAR;
    SQLLEN width = 0;
    // Not cleared when made: only what the driver wrote, as its indicator
    // tells, is ever read, and memory the driver never reaches (the rows of
    // a short walk) is never touched.
    std::unique_ptr<unsigned char[]> data;
    std::vector<SQLLEN> indicator;
    unsigned char* at(size_t index) {
      return data.get() + index * static_cast<size_t>(width);
    }
    const unsigned char* at(size_t index) const {
      return data.get() + index * static_cast<size_t>(width);
    }
  };

  Values barcode_;
  Values name_;
  Values price_;
  size_t count_ = 0;
};

// An open product query on a connection. Reading allocates nothing per row,
// and no value is read past what a row keeps (product_row.h) and a little
// more, so time and memory do not grow with the length of a value.
class ProductQuery {
 public:
  static constexpr size_t kRowArraySize = FetchedRows::kRows;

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

  // Fills `rows` with the next rows, as many as one fetch of a row array
  // brings or kRowArraySize one-row fetches; `*last` becomes true once the
  // rows ran out (`rows` may then be empty). Only `rows`' buffers are
  // touched, so sets filled before it may be read meanwhile on another
  // thread. A failure ends the walk.
  Status Fetch(FetchedRows* rows, bool* last);

  // Ends the query and frees the statement.
  void Close();

  // The way rows are being read; kAuto before Open.
  FetchMode mode() const { return mode_; }

 private:
  // A result column: its number and its size as described by the driver
  // (characters or digits; 0 when unknown, as for nvarchar(max)).
  struct Column {
    SQLUSMALLINT number = 0;
    SQLULEN declared_size = 0;
  };

  Status FindColumns();
  // Sets a statement attribute the reading relies on; a refusal fails.
  Status SetAttribute(SQLINTEGER attribute, SQLPOINTER value);
  Status FetchArray(FetchedRows* rows, bool* last);
  Status FetchOneByOne(FetchedRows* rows, bool* last);
  // Reads the current row's value of `column` with one SQLGetData call into
  // row `index` of `values`.
  Status GetValue(const Column& column, size_t index,
                  FetchedRows::Values* values);

  OdbcStatement statement_;
  FetchMode mode_ = FetchMode::kAuto;
  Column barcode_;
  Column name_;
  Column price_;
  bool done_ = false;
  SQLULEN rows_fetched_ = 0;
  std::vector<SQLUSMALLINT> row_status_;
};

}  // namespace terazi

#endif  // TERAZI_POSDB_PRODUCT_QUERY_H_
