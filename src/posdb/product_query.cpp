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

// What one SQLGetData call asks for, terminator included: a text's
// kKeptTextChars characters may take two UTF-16 units each, and one
// character more than a price keeps tells a longer price.
constexpr SQLLEN kTextPartBytes = (2 * kKeptTextChars + 1) * sizeof(SQLWCHAR);
constexpr SQLLEN kPricePartBytes = kKeptPriceChars + 2;

// Bound buffer widths in bytes, terminator included, for columns of unknown
// or large declared size; a column of a known size up to
// kLargestFittedText gets a buffer that holds its longest value.
constexpr SQLLEN kBarcodeWidth = kTextPartBytes;
constexpr SQLLEN kNameWidth = 128 * sizeof(SQLWCHAR);
constexpr SQLLEN kPriceWidth = 64;
constexpr SQLULEN kLargestFittedText = 4000;
static_assert(kTextPartBytes <= kBarcodeWidth && kTextPartBytes <= kNameWidth,
              "a bound text buffer holds what a row keeps");
static_assert(kPricePartBytes <= kPriceWidth + 1,
              "a bound price buffer holds what a row keeps");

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

// How many bytes of a buffer of `width` bytes hold the value, and whether
// the driver left part of the value out of it.
size_t HeldBytes(SQLLEN indicator, SQLLEN width, SQLSMALLINT c_type,
                 bool* cut) {
  const SQLLEN room = width - TerminatorSize(c_type);
  *cut = indicator == SQL_NO_TOTAL || indicator > room;
  return static_cast<size_t>(*cut ? room : std::max<SQLLEN>(indicator, 0));
}

// Fills `value` with the first kKeptTextChars characters of a value whose
// first UTF-16 units are `units`; `cut` when the value goes on. A high
// surrogate at the cut may be half of a pair whose other half was not read:
// it is left out, and what remains still holds kKeptTextChars characters
// of a longer value, one more than any line or message shows.
void KeepText(std::u16string_view units, bool cut, TextValue* value) {
  if (cut && !units.empty() && units.back() >= 0xD800 &&
      units.back() <= 0xDBFF) {
    units.remove_suffix(1);
  }
  value->null = false;
  value->text.clear();
  AppendUtf16AsU32(units.substr(0, 2 * kKeptTextChars), &value->text);
  if (value->text.size() > kKeptTextChars) value->text.resize(kKeptTextChars);
}

// Fills the price of `row` from the beginning of its text; `cut` when the
// text goes on.
void KeepPrice(std::string_view text, bool cut, ProductRow* row) {
  row->price_null = false;
  row->price_too_long = cut || text.size() > kKeptPriceChars;
  row->price.assign(text.substr(0, kKeptPriceChars));
}

}  // namespace

Status ProductQuery::Open(const OdbcConnection& connection, FetchMode mode) {
  Close();
  if (!connection.is_open()) {
    return Status::Error("the database connection is not open");
  }
  Status s = statement_.Allocate(connection);
  if (!s.ok()) return s;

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
  if (mode == FetchMode::kAuto) {
    // One fetch per 256 rows instead of four calls per row, where no value
    // can be cut at its buffer.
    mode = ValuesAlwaysFit() ? FetchMode::kRowArray : FetchMode::kGetData;
  }
  mode_ = mode;
  chunk_.resize(static_cast<size_t>(std::max(kTextPartBytes, kPricePartBytes)));
  if (mode_ == FetchMode::kGetData) return Status();

  // The row array size is set once the mode is known, before the first
  // fetch, which is when drivers read it.
  s = SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE,
                   IntegerAttribute(static_cast<std::intptr_t>(kRowArraySize)));
  // A driver may lower the row array size (01S02); the buffers follow it.
  SQLULEN rows = kRowArraySize;
  if (s.ok() && (!OdbcSucceeded(SQLGetStmtAttrW(stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                                                &rows, 0, nullptr)) ||
                 rows == 0 || rows > kRowArraySize)) {
    rows = kRowArraySize;
  }
  row_status_.assign(rows, SQL_ROW_SUCCESS);
  // Without the row count every fetch would seem to bring no row, and
  // without the row status a row the driver could not read would be taken
  // as read.
  if (s.ok()) s = SetAttribute(SQL_ATTR_ROW_STATUS_PTR, row_status_.data());
  if (s.ok()) s = SetAttribute(SQL_ATTR_ROWS_FETCHED_PTR, &rows_fetched_);
  if (s.ok()) s = Bind(rows);
  if (!s.ok()) {
    Close();
    return s;
  }
  return Status();
}

Status ProductQuery::SetAttribute(SQLINTEGER attribute, SQLPOINTER value) {
  if (OdbcSucceeded(SQLSetStmtAttrW(statement_.get(), attribute, value, 0))) {
    return Status();
  }
  const Status s = statement_.Diagnostics();
  return Status::Error("the driver refused statement attribute " +
                       std::to_string(attribute) + ": " + s.message());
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
  if (!bound_) {
    rows_in_set_ = 1;
    return Status();
  }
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

Status ProductQuery::GetPart(const Column& column, size_t* bytes, bool* cut,
                             bool* null) {
  const SQLLEN width =
      column.c_type == SQL_C_WCHAR ? kTextPartBytes : kPricePartBytes;
  SQLLEN indicator = 0;
  const SQLRETURN rc =
      SQLGetData(statement_.get(), column.number, column.c_type, chunk_.data(),
                 width, &indicator);
  if (rc == SQL_NO_DATA) return Status::Error("a value could not be read");
  if (!OdbcSucceeded(rc)) return statement_.Diagnostics();
  *null = indicator == SQL_NULL_DATA;
  *bytes = *null ? 0 : HeldBytes(indicator, width, column.c_type, cut);
  return Status();
}

Status ProductQuery::Locate(const Column& column, size_t index,
                            HeldValue* value) {
  if (!bound_) {
    value->data = chunk_.data();
    return GetPart(column, &value->bytes, &value->cut, &value->null);
  }
  const SQLLEN indicator = column.indicator[index];
  value->null = indicator == SQL_NULL_DATA;
  if (!value->null) {
    value->bytes =
        HeldBytes(indicator, column.width, column.c_type, &value->cut);
  }
  value->data = column.data.data() + index * static_cast<size_t>(column.width);
  return Status();
}

Status ProductQuery::ReadText(const Column& column, size_t index,
                              TextValue* value) {
  HeldValue held;
  Status s = Locate(column, index, &held);
  if (!s.ok()) return s;
  if (held.null) {
    value->null = true;
    value->text.clear();
    return Status();
  }
  KeepText(std::u16string_view(reinterpret_cast<const char16_t*>(held.data),
                               held.bytes / sizeof(char16_t)),
           held.cut, value);
  return Status();
}

Status ProductQuery::ReadPrice(const Column& column, size_t index,
                               ProductRow* row) {
  HeldValue held;
  Status s = Locate(column, index, &held);
  if (!s.ok()) return s;
  if (held.null) {
    row->price_null = true;
    row->price_too_long = false;
    row->price.clear();
    return Status();
  }
  KeepPrice(
      std::string_view(reinterpret_cast<const char*>(held.data), held.bytes),
      held.cut, row);
  return Status();
}

void ProductQuery::Close() {
  statement_.Reset();
  mode_ = FetchMode::kAuto;
  bound_ = false;
  rows_in_set_ = 0;
  next_in_set_ = 0;
  done_ = false;
  rows_fetched_ = 0;
}

}  // namespace terazi
