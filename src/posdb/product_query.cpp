#include "posdb/product_query.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/unicode.h"
#include "texts/texts.h"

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

// The bytes a value's buffer holds, terminator included, in a bound row
// array and for SQLGetData alike: a text's kKeptTextChars characters may
// take two UTF-16 units each, and one character more than a price keeps
// tells a longer price.
constexpr SQLLEN kTextBytes = (2 * kKeptTextChars + 1) * sizeof(SQLWCHAR);
constexpr SQLLEN kPriceBytes = kKeptPriceChars + 2;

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

// The first kKeptTextChars characters of a value whose first UTF-16 units
// are `units`; `cut` when the value goes on. A high surrogate at the cut
// may be half of a pair whose other half was not read: it is left out, and
// what remains still holds kKeptTextChars characters of a longer value, one
// more than any line or message shows.
std::u16string_view KeptText(std::u16string_view units, bool cut) {
  if (cut && !units.empty() && units.back() >= 0xD800 &&
      units.back() <= 0xDBFF) {
    units.remove_suffix(1);
  }
  // A text of no more units than characters kept, nearly every name, is
  // kept whole without counting its characters; a longer one's first
  // kKeptTextChars units are as many characters unless a surrogate is among
  // them.
  if (units.size() <= kKeptTextChars) return units;
  unsigned surrogate = 0;
  for (size_t i = 0; i < kKeptTextChars; ++i) {
    surrogate |= (units[i] & 0xF800u) == 0xD800u;
  }
  return units.substr(
      0, surrogate ? Utf16UnitsOf(units, kKeptTextChars) : kKeptTextChars);
}

// The file name of the connection's driver in lower case; empty when the
// driver manager does not tell it.
std::string DriverFile(const OdbcConnection& connection) {
  std::array<SQLWCHAR, 256> name{};
  SQLSMALLINT length = 0;
  if (!OdbcSucceeded(SQLGetInfoW(connection.dbc(), SQL_DRIVER_NAME, name.data(),
                                 static_cast<SQLSMALLINT>(sizeof name - 2),
                                 &length))) {
    return std::string();
  }
  std::string file;
  for (size_t i = 0; i < name.size() && name[i] != 0; ++i) {
    const SQLWCHAR unit = name[i];
    file += unit >= u'A' && unit <= u'Z' ? static_cast<char>(unit - u'A' + 'a')
            : unit < 128                 ? static_cast<char>(unit)
                                         : '?';
  }
  return file;
}

}  // namespace

FetchMode ChooseFetchMode(std::string_view driver_file, size_t barcode_size,
                          size_t name_size, size_t price_size) {
  const size_t text_chars = kTextBytes / sizeof(SQLWCHAR) - 1;
  // A number's text may add a sign, a point and a zero before it to its
  // digits.
  const size_t price_chars = kPriceBytes - 1 - 3;
  const bool values_fit = barcode_size > 0 && barcode_size <= text_chars &&
                          name_size > 0 && name_size <= text_chars &&
                          price_size > 0 && price_size <= price_chars;
  const bool bounded_driver =
      driver_file.find("tdsodbc") != std::string_view::npos ||
      driver_file.find("sqlite3odbc") != std::string_view::npos;
  return values_fit || bounded_driver ? FetchMode::kRowArray
                                      : FetchMode::kGetData;
}

FetchedRows::FetchedRows() {
  for (Values* values : {&barcode_, &name_, &price_}) {
    values->c_type = values == &price_ ? SQL_C_CHAR : SQL_C_WCHAR;
    values->width = values == &price_ ? kPriceBytes : kTextBytes;
    values->data.reset(
        new unsigned char[kRows * static_cast<size_t>(values->width)]);
    values->indicator.assign(kRows, SQL_NULL_DATA);
  }
}

void FetchedRows::Read(size_t index, ProductRow* row) const {
  ProductRowView view;
  Read(index, &view);
  CopyRow(view, row);
}

void FetchedRows::Read(size_t index, ProductRowView* row) const {
  const auto view = [index](const Values& values, TextView* text) {
    const SQLLEN indicator = values.indicator[index];
    if (indicator == SQL_NULL_DATA) {
      *text = TextView();
      return;
    }
    bool cut;
    const size_t bytes = HeldBytes(indicator, values.width, SQL_C_WCHAR, &cut);
    text->null = false;
    text->text = KeptText(
        std::u16string_view(reinterpret_cast<const char16_t*>(values.at(index)),
                            bytes / sizeof(char16_t)),
        cut);
  };
  view(barcode_, &row->barcode);
  view(name_, &row->name);
  const SQLLEN indicator = price_.indicator[index];
  if (indicator == SQL_NULL_DATA) {
    row->price_null = true;
    row->price_too_long = false;
    row->price = std::string_view();
    return;
  }
  // The beginning of a price's text, and whether the text is longer than a
  // row keeps.
  bool cut;
  const size_t bytes = HeldBytes(indicator, price_.width, SQL_C_CHAR, &cut);
  const std::string_view text(reinterpret_cast<const char*>(price_.at(index)),
                              bytes);
  row->price_null = false;
  row->price_too_long = cut || text.size() > kKeptPriceChars;
  row->price = text.substr(0, kKeptPriceChars);
}

Status ProductQuery::Open(const OdbcConnection& connection, FetchMode mode) {
  Close();
  if (!connection.is_open()) {
    return Status::Error(kConnectionNotOpen);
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
    s = rc == SQL_NO_DATA ? Status::Error(kQueryGaveNoResult)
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
    // One fetch per 256 rows instead of four calls per row, where a value
    // longer than its buffer costs no more than with SQLGetData.
    mode = ChooseFetchMode(DriverFile(connection), barcode_.declared_size,
                           name_.declared_size, price_.declared_size);
  }
  mode_ = mode;
  if (mode_ == FetchMode::kGetData) return Status();

  // The row array size is set once the mode is known, before the first
  // fetch, which is when drivers read it.
  s = SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE,
                   IntegerAttribute(static_cast<std::intptr_t>(kRowArraySize)));
  // A driver may lower the row array size (01S02); the rows fetched follow
  // it.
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
  return Status::Error(
      FillText(kQueryAttributeRefused,
               {{"ayar", std::to_string(attribute)}, {"neden", s.message()}}));
}

Status ProductQuery::FindColumns() {
  SQLSMALLINT count = 0;
  if (!OdbcSucceeded(SQLNumResultCols(statement_.get(), &count))) {
    return statement_.Diagnostics();
  }
  barcode_ = Column();
  name_ = Column();
  price_ = Column();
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
    return Status::Error(
        FillText(kQueryColumnsMissing, {{"sütunlar", missing}}));
  }
  return Status();
}

Status ProductQuery::Fetch(FetchedRows* rows, bool* last) {
  rows->count_ = 0;
  *last = true;
  if (!statement_.get()) return Status::Error(kQueryNotOpen);
  if (done_) return Status();
  *last = false;
  Status s = mode_ == FetchMode::kGetData ? FetchOneByOne(rows, last)
                                          : FetchArray(rows, last);
  if (!s.ok()) {
    rows->count_ = 0;
    *last = true;
  }
  done_ = *last;
  return s;
}

Status ProductQuery::FetchArray(FetchedRows* rows, bool* last) {
  // The sets of rows take turns: each fetch binds the one it fills, so the
  // others stay as they are while they are being read.
  SQLHSTMT stmt = statement_.get();
  const std::pair<const Column*, FetchedRows::Values*> columns[] = {
      {&barcode_, &rows->barcode_},
      {&name_, &rows->name_},
      {&price_, &rows->price_}};
  for (const auto& column : columns) {
    FetchedRows::Values* values = column.second;
    if (!OdbcSucceeded(SQLBindCol(stmt, column.first->number, values->c_type,
                                  values->data.get(), values->width,
                                  values->indicator.data()))) {
      return statement_.Diagnostics();
    }
  }
  rows_fetched_ = 0;
  const SQLRETURN rc = SQLFetch(stmt);
  if (rc == SQL_NO_DATA) {
    *last = true;
    return Status();
  }
  if (!OdbcSucceeded(rc)) return statement_.Diagnostics();
  const size_t count = std::min<size_t>(rows_fetched_, row_status_.size());
  for (size_t i = 0; i < count; ++i) {
    if (row_status_[i] == SQL_ROW_ERROR) {
      Status s = statement_.Diagnostics();
      return Status::Error(FillText(kRowUnreadable, {{"neden", s.message()}}))
          .WithDiagnostics(s.diagnostics());
    }
  }
  rows->count_ = count;
  return Status();
}

Status ProductQuery::FetchOneByOne(FetchedRows* rows, bool* last) {
  // Columns read with SQLGetData go in ascending order, which every driver
  // allows.
  std::array<std::pair<const Column*, FetchedRows::Values*>, 3> order = {{
      {&barcode_, &rows->barcode_},
      {&name_, &rows->name_},
      {&price_, &rows->price_},
  }};
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first->number < b.first->number;
  });
  while (rows->count_ < FetchedRows::kRows) {
    const SQLRETURN rc = SQLFetch(statement_.get());
    if (rc == SQL_NO_DATA) {
      *last = true;
      return Status();
    }
    if (!OdbcSucceeded(rc)) return statement_.Diagnostics();
    for (const auto& column : order) {
      Status s = GetValue(*column.first, rows->count_, column.second);
      if (!s.ok()) return s;
    }
    ++rows->count_;
  }
  return Status();
}

Status ProductQuery::GetValue(const Column& column, size_t index,
                              FetchedRows::Values* values) {
  SQLLEN* indicator = &values->indicator[index];
  const SQLRETURN rc =
      SQLGetData(statement_.get(), column.number, values->c_type,
                 values->at(index), values->width, indicator);
  if (rc == SQL_NO_DATA) return Status::Error(kValueUnreadable);
  if (!OdbcSucceeded(rc)) return statement_.Diagnostics();
  return Status();
}

void ProductQuery::Close() {
  statement_.Reset();
  mode_ = FetchMode::kAuto;
  done_ = false;
  rows_fetched_ = 0;
}

}  // namespace terazi
