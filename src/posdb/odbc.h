// A thin RAII layer over the ODBC API: handles that free themselves, a
// connection that disconnects itself, and one way to turn ODBC diagnostics
// into a Status. Text crosses this layer as UTF-8 (std::string) or UTF-16
// (std::u16string, the SQLWCHAR of both platforms).
#ifndef TERAZI_POSDB_ODBC_H_
#define TERAZI_POSDB_ODBC_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "odbc_api.h"
#include "platform/status.h"
#include "posdb/connstr.h"

namespace terazi {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t),
              "ODBC wide text must be UTF-16 code units");
// The driver writes the bound row arrays (indicators, row status, rows
// fetched) in the sizes of the ODBC ABI of the platform it was built for:
// SQLLEN and SQLULEN as wide as a pointer (4 bytes in a 32-bit program, 8 in
// a 64-bit one), a row status 2 bytes. Headers that disagree would have the
// driver write past or short of each element.
static_assert(sizeof(SQLLEN) == sizeof(void*),
              "SQLLEN must be pointer-sized, as the driver writes it");
static_assert(sizeof(SQLULEN) == sizeof(void*),
              "SQLULEN must be pointer-sized, as the driver writes it");
static_assert(sizeof(SQLUSMALLINT) == 2, "a row status is 16 bits");
static_assert(sizeof(SQLSMALLINT) == 2 && sizeof(SQLINTEGER) == 4 &&
                  sizeof(SQLUINTEGER) == 4,
              "ODBC integer types of the documented widths");

inline SQLWCHAR* AsSqlWChar(char16_t* text) {
  return reinterpret_cast<SQLWCHAR*>(text);
}
inline const char16_t* AsChar16(const SQLWCHAR* text) {
  return reinterpret_cast<const char16_t*>(text);
}

// An integer attribute value as the ODBC calls take it: in the pointer
// argument itself (SQLSetEnvAttr, SQLSetConnectAttr, SQLSetStmtAttr).
inline SQLPOINTER IntegerAttribute(std::intptr_t value) {
  return reinterpret_cast<SQLPOINTER>(value);
}

// An error Status holding every diagnostic record of `handle`, each as
// "message (SQLSTATE xxxxx, native n)", joined by "; ", and the same records
// one by one (Status::diagnostics). The records are the driver's and the
// driver manager's own texts; neither echoes a connection string. Used after
// a call on `handle` returned SQL_ERROR.
Status OdbcStatus(SQLSMALLINT handle_type, SQLHANDLE handle);

// True when the return code of an ODBC call means success (with or without
// information).
inline bool OdbcSucceeded(SQLRETURN rc) {
  return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Owns one ODBC handle and frees it when destroyed or reset.
class OdbcHandle {
 public:
  OdbcHandle() = default;
  ~OdbcHandle() { Reset(); }
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;

  // Allocates a handle of `type` under `parent` (SQL_NULL_HANDLE for an
  // environment), freeing any handle held before.
  Status Allocate(SQLSMALLINT type, SQLHANDLE parent);
  void Reset();

  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }
  bool valid() const { return handle_ != SQL_NULL_HANDLE; }

  // OdbcStatus of this handle.
  Status Diagnostics() const { return OdbcStatus(type_, handle_); }

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// One database connection with its own environment. Destroying it closes it.
class OdbcConnection {
 public:
  OdbcConnection() = default;
  ~OdbcConnection() { Close(); }
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // Connects with `spec`, never prompting. The login and connection timeouts
  // are spec.login_timeout_seconds. For an SQLite database the same file is
  // then attached as "dbo", so that dbo-qualified names resolve. A failure
  // leaves the connection closed and carries the drivers' diagnostics.
  Status Open(const OdbcConnectSpec& spec);

  bool is_open() const { return connected_; }
  // What the last Open tried (kept after Close), for telling a refusal.
  const ConnectTarget& target() const { return target_; }

  // Disconnects when connected and frees the handles; harmless when closed.
  void Close();

  // Runs one statement that returns no rows.
  Status Execute(std::u16string_view sql);

  SQLHDBC dbc() const { return dbc_.get(); }

 private:
  OdbcHandle env_;  // declared first: freed after the connection handle
  OdbcHandle dbc_;
  bool connected_ = false;
  ConnectTarget target_;
};

// One statement handle on an open connection.
class OdbcStatement {
 public:
  OdbcStatement() = default;
  OdbcStatement(const OdbcStatement&) = delete;
  OdbcStatement& operator=(const OdbcStatement&) = delete;

  Status Allocate(const OdbcConnection& connection) {
    return handle_.Allocate(SQL_HANDLE_STMT, connection.dbc());
  }
  // Frees the statement, closing any open cursor.
  void Reset() { handle_.Reset(); }

  SQLHSTMT get() const { return handle_.get(); }
  Status Diagnostics() const { return handle_.Diagnostics(); }

 private:
  OdbcHandle handle_;
};

// The SQL text of a string literal: `text` in single quotes, each single
// quote inside doubled.
std::u16string SqlStringLiteral(std::u16string_view text);

}  // namespace terazi

#endif  // TERAZI_POSDB_ODBC_H_
