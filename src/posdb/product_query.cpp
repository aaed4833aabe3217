#include "posdb/product_query.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/unicode.h"

namespace terazi {

// The runs of blanks (5 after FROM, 3 and 19 after INNER JOIN, 2 before
// "is not null") are the query's own and stay.
const char kProductQuery[] =
    "SELECT dbo.MenuItemPrices.MenuItemPortionId, dbo.MenuItemPrices.Price, "
    "dbo.MenuItems.Name, dbo.MenuItems.Barcode, "
    "dbo.MenuItemPortions.MenuItemId "
    "FROM     dbo.MenuItemPrices "
    "INNER JOIN   dbo.MenuItemPortions "
    "ON dbo.MenuItemPrices.MenuItemPortionId = dbo.MenuItemPortions.Id "
    "INNER JOIN                   dbo.MenuItems "
    "ON dbo.MenuItemPortions.MenuItemId = dbo.MenuItems.Id "
    "where MenuItems.Barcode  is not null";

namespace {

// Bound buffer widths in bytes, terminator included. Longer values are read
// again whole, so these only decide how often that happens.
constexpr SQLLEN kBarcodeWidth = 32 * sizeof(SQLWCHAR);
constexpr SQLLEN kNameWidth = 128 * sizeof(SQLWCHAR);
constexpr SQLLEN kPriceWidth = 64;
constexpr size_t kChunkBytes = 4096;
constexpr SQLULEN kLargestFittedText = 4000;

// ADO's default command timeout: a server that takes the query and then
// never answers (a table locked by another program) ends the run after it
// instead of never.
constexpr std::intptr_t kQueryTimeoutSeconds = 30;

SQLPOINTER IntegerAttribute(std::intptr_t value) {
  return reinterpret_cast<SQLPOINTER>(value);
}

// ASCII case-insensitive comparison of a column name with a field name.
bool SameName(std::u16string_view column, std::string_view field) {
  if (column.size() != field.size()) return false;
  for (size_t i = 0; i < column.size(); ++i) {
    char16_t a = column[i];
    char16_t b = static_cast<unsigned char>(field[i]);
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

SQLLEN TerminatorSize(SQLSMALLINT c_type) {
  return c_type == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1;
}

// True when the driver left part of the value out of a buffer of `width`
// bytes.
bool Truncated(SQLLEN indicator, SQLLEN width, SQLSMALLINT c_type) {
  return indicator == SQL_NO_TOTAL ||
         indicator > width - TerminatorSize(c_type);
}

}  // namespace

Status ProductQuery::Open(const OdbcConnection& connection, FetchMode mode) {
  Close();
  if (!connection.is_open()) {
    return Status::Error("the database connection is not open");
  }
  Status s = statement_.Allocate(connection);
  if (!s.ok()) return s;

  const FetchMode requested = mode;
  values_always_fit_ = false;
  if (mode == FetchMode::kAuto) {
    SQLUINTEGER getdata = 0;
    SQLUINTEGER cursor = 0;
    if (!OdbcSucceeded(SQLGetInfoW(connection.dbc(), SQL_GETDATA_EXTENSIONS,
                                   &getdata, sizeof getdata, nullptr))) {
      getdata = 0;
    }
    if (!OdbcSucceeded(SQLGetInfoW(connection.dbc(),
                                   SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, &cursor,
                                   sizeof cursor, nullptr))) {
      cursor = 0;
    }
    if ((getdata & SQL_GD_BLOCK) && (getdata & SQL_GD_BOUND) &&
        (cursor & SQL_CA1_POS_POSITION)) {
      mode = FetchMode::kRowArray;
    } else if (getdata & SQL_GD_BOUND) {
      mode = FetchMode::kSingleRow;
    } else {
      mode = FetchMode::kGetData;
    }
  }
  SQLHSTMT stmt = statement_.get();
  // A driver without query timeouts still runs the query.
  SQLSetStmtAttrW(stmt, SQL_ATTR_QUERY_TIMEOUT,
                  IntegerAttribute(kQueryTimeoutSeconds), SQL_IS_UINTEGER);
  std::u16string query = Utf8ToUtf16(kProductQuery);
  SQLRETURN rc = SQLExecDirectW(stmt, AsSqlWChar(query.data()),
                                static_cast<SQLINTEGER>(query.size()));
  if (!OdbcSucceeded(rc)) {
    s = rc == SQL_NO_DATA ? Status::Error("the query returned no result set")
                          : statement_.Diagnostics();
    Close();
    return s;
  }
  s = FindColumns();
  if (!s.ok()) {
    Close();
    return s;
  }
  // A driver that cannot read a bound value again (FreeTDS) still gets a
  // row array when no value can be longer than its buffer: one fetch per
  // 256 rows instead of four calls per row.
  if (mode == FetchMode::kGetData && requested == FetchMode::kAuto &&
      ValuesAlwaysFit()) {
    mode = FetchMode::kRowArray;
    values_always_fit_ = true;
  }
  mode_ = mode;

  // The row array size is set once the mode is known, before the first
  // fetch, which is when drivers read it.
  const size_t rows = mode_ == FetchMode::kRowArray ? kRowArraySize : 1;
  rc = SQLSetStmtAttrW(stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                       IntegerAttribute(static_cast<std::intptr_t>(rows)), 0);
  if (!OdbcSucceeded(rc)) {
    s = statement_.Diagnostics();
    Close();
    return s;
  }
  // A driver may lower the row array size (01S02); the buffers follow it.
  SQLULEN actual_rows = rows;
  if (!OdbcSucceeded(SQLGetStmtAttrW(stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                                     &actual_rows, 0, nullptr)) ||
      actual_rows == 0 || actual_rows > rows) {
    actual_rows = rows;
  }
  row_status_.assign(actual_rows, SQL_ROW_SUCCESS);
  SQLSetStmtAttrW(stmt, SQL_ATTR_ROW_STATUS_PTR, row_status_.data(), 0);
  SQLSetStmtAttrW(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &rows_fetched_, 0);
  if (mode_ != FetchMode::kGetData) s = Bind(actual_rows);
  if (!s.ok()) {
    Close();
    return s;
  }
  chunk_.resize(kChunkBytes);
  return Status();
}

bool ProductQuery::ValuesAlwaysFit() const {
  for (const Column* column : {&barcode_, &name_, &price_}) {
    // A number's text may add a sign, a point and a zero before it to its
    // digits.
    const SQLULEN extra = column->c_type == SQL_C_WCHAR ? 0 : 3;
    const SQLULEN characters = static_cast<SQLULEN>(
        column->width / TerminatorSize(column->c_type) - 1);
    if (column->declared_size == 0 ||
        column->declared_size + extra > characters) {
      return false;
    }
  }
  return true;
}

Status ProductQuery::FindColumns() {
  SQLSMALLINT count = 0;
  if (!OdbcSucceeded(SQLNumResultCols(statement_.get(), &count))) {
    return statement_.Diagnostics();
  }
  barcode_ = Column();
  name_ = Column();
  price_ = Column();
  barcode_.width = kBarcodeWidth;
  name_.width = kNameWidth;
  price_.width = kPriceWidth;
  price_.c_type = SQL_C_CHAR;
  for (SQLSMALLINT i = 1; i <= count; ++i) {
    std::array<SQLWCHAR, 256> name{};
    SQLSMALLINT length = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    if (!OdbcSucceeded(
            SQLDescribeColW(statement_.get(), static_cast<SQLUSMALLINT>(i),
                            name.data(), static_cast<SQLSMALLINT>(name.size()),
                            &length, &type, &size, &digits, &nullable))) {
      return statement_.Diagnostics();
    }
    length = std::min<SQLSMALLINT>(std::max<SQLSMALLINT>(length, 0),
                                   static_cast<SQLSMALLINT>(name.size() - 1));
    const std::u16string_view column(AsChar16(name.data()), length);
    for (Column* field : {&barcode_, &name_, &price_}) {
      const char* wanted = field == &barcode_ ? "barcode"
                           : field == &name_  ? "Name"
                                              : "Price";
      if (field->number == 0 && SameName(column, wanted)) {
        field->number = static_cast<SQLUSMALLINT>(i);
        field->declared_size = size;
      }
    }
  }
  std::string missing;
  if (barcode_.number == 0) missing += " barcode";
  if (name_.number == 0) missing += " Name";
  if (price_.number == 0) missing += " Price";
  if (!missing.empty()) {
    return Status::Error("the query's result lacks the column(s)" + missing);
  }
  // A text column of a declared size up to nvarchar's largest gets a buffer
  // that holds its longest value.
  for (Column* text : {&barcode_, &name_}) {
    if (text->declared_size > 0 && text->declared_size <= kLargestFittedText) {
      text->width = std::max<SQLLEN>(
          text->width,
          static_cast<SQLLEN>(text->declared_size + 1) * sizeof(SQLWCHAR));
    }
  }
  return Status();
}

Status ProductQuery::Bind(size_t rows) {
  for (Column* column : {&barcode_, &name_, &price_}) {
    column->data.assign(rows * static_cast<size_t>(column->width), 0);
    column->indicator.assign(rows, 0);
    const SQLRETURN rc = SQLBindCol(statement_.get(), column->number,
                                    column->c_type, column->data.data(),
                                    column->width, column->indicator.data());
    if (!OdbcSucceeded(rc)) return statement_.Diagnostics();
  }
  bound_ = true;
  return Status();
}

Status ProductQuery::Fetch() {
  rows_in_set_ = 0;
  next_in_set_ = 0;
  rows_fetched_ = 0;
  const SQLRETURN rc = SQLFetch(statement_.get());
  if (rc == SQL_NO_DATA) {
    done_ = true;
    return Status();
  }
  if (!OdbcSucceeded(rc)) return statement_.Diagnostics();
  rows_in_set_ = std::min<size_t>(rows_fetched_, row_status_.size());
  for (size_t i = 0; i < rows_in_set_; ++i) {
    if (row_status_[i] == SQL_ROW_ERROR) {
      Status s = statement_.Diagnostics();
      return Status::Error("a row could not be read: " + s.message());
    }
  }
  return Status();
}

Status ProductQuery::Next(ProductRow* row, bool* has_row) {
  *has_row = false;
  if (!statement_.get()) return Status::Error("the product query is not open");
  while (next_in_set_ >= rows_in_set_) {
    if (done_) return Status();
    Status s = Fetch();
    if (!s.ok()) {
      done_ = true;
      return s;
    }
  }
  const size_t index = next_in_set_++;
  if (mode_ == FetchMode::kRowArray) {
    // SQLGetData reads the row the cursor is positioned on; only a value
    // longer than its buffer needs that.
    bool needs_position = false;
    for (const Column* column : {&barcode_, &name_, &price_}) {
      if (column->indicator[index] != SQL_NULL_DATA &&
          Truncated(column->indicator[index], column->width, column->c_type)) {
        needs_position = true;
      }
    }
    if (needs_position && values_always_fit_) {
      done_ = true;
      return Status::Error("a value is longer than its column's declared size");
    }
    if (needs_position &&
        !OdbcSucceeded(SQLSetPos(statement_.get(),
                                 static_cast<SQLSETPOSIROW>(index + 1),
                                 SQL_POSITION, SQL_LOCK_NO_CHANGE))) {
      done_ = true;
      return statement_.Diagnostics();
    }
  }
  Status s = ReadRow(index, row);
  if (!s.ok()) {
    done_ = true;
    return s;
  }
  *has_row = true;
  return Status();
}

Status ProductQuery::ReadRow(size_t index, ProductRow* row) {
  // Columns read with SQLGetData go in ascending order, which every driver
  // allows.
  std::array<const Column*, 3> order = {&barcode_, &name_, &price_};
  std::sort(order.begin(), order.end(), [](const Column* a, const Column* b) {
    return a->number < b->number;
  });
  for (const Column* column : order) {
    Status s = column == &price_
                   ? ReadPrice(*column, index, row)
                   : ReadText(*column, index,
                              column == &barcode_ ? &row->barcode : &row->name);
    if (!s.ok()) return s;
  }
  return Status();
}

Status ProductQuery::ReadText(const Column& column, size_t index,
                              TextValue* value) {
  value->text.clear();
  value->null = false;
  if (bound_) {
    const SQLLEN indicator = column.indicator[index];
    if (indicator == SQL_NULL_DATA) {
      value->null = true;
      return Status();
    }
    if (!Truncated(indicator, column.width, column.c_type)) {
      const auto* text = reinterpret_cast<const char16_t*>(
          column.data.data() + index * static_cast<size_t>(column.width));
      AppendUtf16AsU32(
          std::u16string_view(
              text, static_cast<size_t>(indicator) / sizeof(char16_t)),
          &value->text);
      return Status();
    }
  }
  Status s = GetWhole(column, &value->null);
  if (!s.ok()) return s;
  if (!value->null) AppendUtf16AsU32(wide_, &value->text);
  return Status();
}

Status ProductQuery::ReadPrice(const Column& column, size_t index,
                               ProductRow* row) {
  row->price.clear();
  row->price_null = false;
  if (bound_) {
    const SQLLEN indicator = column.indicator[index];
    if (indicator == SQL_NULL_DATA) {
      row->price_null = true;
      return Status();
    }
    if (!Truncated(indicator, column.width, column.c_type)) {
      row->price.assign(
          reinterpret_cast<const char*>(
              column.data.data() + index * static_cast<size_t>(column.width)),
          static_cast<size_t>(indicator));
      return Status();
    }
  }
  Status s = GetWhole(column, &row->price_null);
  if (!s.ok()) return s;
  if (!row->price_null) row->price = narrow_;
  return Status();
}

Status ProductQuery::GetWhole(const Column& column, bool* null) {
  const bool wide = column.c_type == SQL_C_WCHAR;
  wide_.clear();
  narrow_.clear();
  *null = false;
  const SQLLEN capacity =
      static_cast<SQLLEN>(chunk_.size()) - TerminatorSize(column.c_type);
  for (bool first = true;; first = false) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(
        statement_.get(), column.number, column.c_type, chunk_.data(),
        static_cast<SQLLEN>(chunk_.size()), &indicator);
    if (rc == SQL_NO_DATA) {
      if (first) return Status::Error("a value could not be read again");
      break;
    }
    if (!OdbcSucceeded(rc)) return statement_.Diagnostics();
    if (indicator == SQL_NULL_DATA) {
      *null = true;
      return Status();
    }
    const bool truncated =
        Truncated(indicator, static_cast<SQLLEN>(chunk_.size()), column.c_type);
    const size_t bytes = static_cast<size_t>(
        truncated ? capacity : std::max<SQLLEN>(indicator, 0));
    if (wide) {
      wide_.append(reinterpret_cast<const char16_t*>(chunk_.data()),
                   bytes / sizeof(char16_t));
    } else {
      narrow_.append(reinterpret_cast<const char*>(chunk_.data()), bytes);
    }
    if (!truncated) break;
  }
  return Status();
}

void ProductQuery::Close() {
  statement_.Reset();
  mode_ = FetchMode::kAuto;
  values_always_fit_ = false;
  bound_ = false;
  rows_in_set_ = 0;
  next_in_set_ = 0;
  done_ = false;
  rows_fetched_ = 0;
}

}  // namespace terazi
