#include "posdb/odbc.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/message_text.h"
#include "platform/odbc_connect.h"
#include "platform/unicode.h"
#include "texts/texts.h"

namespace terazi {
namespace {

// More records than this are not read: a driver that keeps producing them
// must not stall the error report.
constexpr SQLSMALLINT kMaxDiagRecords = 32;

// A driver's own messages are a line or two; more is not shown.
constexpr size_t kMaxShownDiagChars = 400;

}  // namespace

Status OdbcStatus(SQLSMALLINT handle_type, SQLHANDLE handle) {
  std::vector<DiagnosticRecord> records;
  std::string text;
  if (handle != SQL_NULL_HANDLE) {
    std::vector<SQLWCHAR> message(1024);
    for (SQLSMALLINT record = 1; record <= kMaxDiagRecords; ++record) {
      SQLWCHAR state[6] = {0};
      SQLINTEGER native = 0;
      SQLSMALLINT length = 0;
      SQLRETURN rc = SQLGetDiagRecW(
          handle_type, handle, record, state, &native, message.data(),
          static_cast<SQLSMALLINT>(message.size()), &length);
      if (rc == SQL_SUCCESS_WITH_INFO &&
          static_cast<size_t>(length) >= message.size()) {
        message.resize(static_cast<size_t>(length) + 1);
        rc = SQLGetDiagRecW(handle_type, handle, record, state, &native,
                            message.data(),
                            static_cast<SQLSMALLINT>(message.size()), &length);
      }
      if (!OdbcSucceeded(rc)) break;
      if (length < 0) length = 0;
      if (static_cast<size_t>(length) >= message.size()) {
        length = static_cast<SQLSMALLINT>(message.size() - 1);
      }
      DiagnosticRecord diagnostic;
      diagnostic.state = Utf16ToUtf8(std::u16string_view(AsChar16(state), 5));
      diagnostic.native = native;
      // A driver manager's message may repeat a value of the connection
      // string (a driver's name): cut and cleaned like every shown value.
      diagnostic.text = TextForMessage(
          Utf16ToU32(std::u16string_view(AsChar16(message.data()), length)),
          kMaxShownDiagChars);
      if (!text.empty()) text += "; ";
      text += diagnostic.text + " (SQLSTATE " + diagnostic.state + ", native " +
              std::to_string(native) + ")";
      records.push_back(std::move(diagnostic));
    }
  }
  if (text.empty()) return Status::Error(kDriverGaveNoReason);
  return Status::Error(FillText(kDriverSays, {{"metin", text}}))
      .WithDiagnostics(std::move(records));
}

Status OdbcHandle::Allocate(SQLSMALLINT type, SQLHANDLE parent) {
  Reset();
  SQLHANDLE handle = SQL_NULL_HANDLE;
  const SQLRETURN rc = SQLAllocHandle(type, parent, &handle);
  if (!OdbcSucceeded(rc)) {
    if (parent == SQL_NULL_HANDLE) {
      return Status::Error(kOdbcEnvironmentFailed);
    }
    const SQLSMALLINT parent_type =
        type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
    return OdbcStatus(parent_type, parent);
  }
  type_ = type;
  handle_ = handle;
  return Status();
}

void OdbcHandle::Reset() {
  if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
  handle_ = SQL_NULL_HANDLE;
  type_ = 0;
}

Status OdbcConnection::Open(const OdbcConnectSpec& spec) {
  Close();
  target_ = spec.target;
  Status s = env_.Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  if (!s.ok()) return s;
  SQLRETURN rc = SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION,
                               IntegerAttribute(SQL_OV_ODBC3), 0);
  if (!OdbcSucceeded(rc)) {
    s = env_.Diagnostics();
    Close();
    return s;
  }
  s = dbc_.Allocate(SQL_HANDLE_DBC, env_.get());
  if (!s.ok()) {
    Close();
    return s;
  }
  // Without these a login to a server that never answers waits for ever.
  // A driver that lacks either attribute still connects. The translation
  // never gives 0, which ODBC reads as no limit; a spec made otherwise gets
  // the same default.
  const std::intptr_t timeout = spec.login_timeout_seconds > 0
                                    ? spec.login_timeout_seconds
                                    : kDefaultLoginTimeoutSeconds;
  SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_LOGIN_TIMEOUT,
                     IntegerAttribute(timeout), SQL_IS_UINTEGER);
  SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_CONNECTION_TIMEOUT,
                     IntegerAttribute(timeout), SQL_IS_UINTEGER);

  if (spec.connection_string.size() > 32767) {
    Close();
    return Status::Error(kConnectionStringTooLong);
  }
  rc = DriverConnect(dbc_.get(), spec.connection_string, spec.is_sqlite);
  if (!OdbcSucceeded(rc)) {
    s = dbc_.Diagnostics();
    Close();
    return s;
  }
  connected_ = true;

  if (spec.is_sqlite) {
    // SQLite has no schemas: the database attached under the name "dbo"
    // lets the dbo-qualified product query run unchanged.
    s = Execute(u"ATTACH DATABASE " +
                SqlStringLiteral(Utf8ToUtf16(spec.sqlite_database)) +
                u" AS dbo");
    if (!s.ok()) {
      Close();
      return s;
    }
  }
  return Status();
}

void OdbcConnection::Close() {
  if (connected_) SQLDisconnect(dbc_.get());
  connected_ = false;
  dbc_.Reset();
  env_.Reset();
}

Status OdbcConnection::Execute(std::u16string_view sql) {
  if (!connected_) return Status::Error(kConnectionNotOpen);
  OdbcStatement statement;
  Status s = statement.Allocate(*this);
  if (!s.ok()) return s;
  std::u16string text(sql);
  const SQLRETURN rc =
      SQLExecDirectW(statement.get(), AsSqlWChar(text.data()), SQL_NTS);
  if (!OdbcSucceeded(rc) && rc != SQL_NO_DATA) return statement.Diagnostics();
  return Status();
}

std::u16string SqlStringLiteral(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + 2);
  out += u'\'';
  for (const char16_t c : text) {
    if (c == u'\'') out += u'\'';
    out += c;
  }
  out += u'\'';
  return out;
}

}  // namespace terazi
