// From the OLE DB connection strings of the POS suite to ODBC ones.
#ifndef TERAZI_POSDB_CONNSTR_H_
#define TERAZI_POSDB_CONNSTR_H_

#include <string>

#include "platform/odbc_driver.h"
#include "platform/status.h"

namespace terazi {

// How long, in milliseconds, the SQLite driver waits for another program's
// lock on the database each time it meets one. The driver may wait more than
// once in a run; the run still ends within the product query's 30 s.
constexpr int kSqliteBusyTimeoutMs = 5000;

struct OdbcConnectSpec {
  std::string connection_string;  // ODBC, UTF-8
  int login_timeout_seconds = 15;
  // Set when the string names an SQLite driver: the database file to attach
  // as "dbo" after connecting, so that the dbo-qualified query runs.
  bool is_sqlite = false;
  std::string sqlite_database;
};

// Translates an OLE DB connection string (UTF-8). With a Driver or DSN key
// the text already is ODBC: Provider is dropped, the rest passed through in
// order (a value written in ODBC braces is unbraced first, the login timeout
// is 15 s). A Driver naming SQLite sets is_sqlite and sqlite_database (the
// Database value, required) and adds StepAPI=1, NoCreat=1 and
// Timeout=kSqliteBusyTimeoutMs, each unless given; its values go as written,
// since that driver reads no braces, and one holding ';' or starting with
// '{' fails.
// Otherwise SQLOLEDB/SQLNCLI/MSOLEDBSQL providers go to `driver` and its
// extra keys: Data Source/Server/Address/Addr/Network Address -> Server
// (missing or empty, "(local)" and "." -> localhost, also before "\instance"
// or ",port"), Initial Catalog/Database -> Database, User ID/UID ->
// UID and Password/PWD -> PWD unless integrated security, Integrated
// Security (or Trusted_Connection) = SSPI/true/yes -> Trusted_Connection=Yes,
// Initial File Name/AttachDBFilename -> AttachDbFilename, a non-empty Server
// SPN -> ServerSPN, Connect Timeout/Connection Timeout/Timeout -> login
// timeout in seconds (15 when absent or not a whole number; a 0 is kept,
// and OdbcConnection::Open waits 15 s for it);
// other keys dropped. A value holding ';', starting with '{' or with space
// at an edge is braced; if it then also holds '}' the translation fails,
// since FreeTDS does not read "}}" inside braces, so no value can add a key.
// Fails for a malformed string, a missing provider and one it cannot serve.
// Error messages never repeat the connection string (it holds passwords).
Status TranslateConnectionString(const std::string& oledb,
                                 const SqlServerDriver& driver,
                                 OdbcConnectSpec* out);

}  // namespace terazi

#endif  // TERAZI_POSDB_CONNSTR_H_
