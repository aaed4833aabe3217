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

// How long a login may take when the connection string does not say, or
// says 0. OLE DB reads "Connect Timeout=0" as no limit; here the run never
// waits without one: a login that hangs leaves the user with no message at
// all, and a scheduled run that never ends makes the scheduler skip every
// later one. 15 s is ADO's own default.
constexpr int kDefaultLoginTimeoutSeconds = 15;

// What a connection to SQL Server tries, as the connection text names it,
// for the message that tells why the server refused it. Never the password.
struct ConnectTarget {
  // Set for a SQL Server driver (not SQLite); the rest is filled as far as
  // the connection text gives it.
  bool sql_server = false;
  std::string server;    // the host as translated ("localhost" for "(local)")
  std::string instance;  // after "\"; "" for the default instance
  std::string port;      // after ","; "" when not given
  bool integrated = false;  // Windows' integrated login: no user name
  std::string user;         // the SQL login
  std::string database;     // "" when not given: the login's default
  std::string attach_file;  // the database file attached at login, or ""
  int login_timeout_seconds = kDefaultLoginTimeoutSeconds;
};

struct OdbcConnectSpec {
  std::string connection_string;  // ODBC, UTF-8
  // Always above 0: ODBC too reads 0 as no limit.
  int login_timeout_seconds = kDefaultLoginTimeoutSeconds;
  // Set when the string names an SQLite driver: the database file to attach
  // as "dbo" after connecting, so that the dbo-qualified query runs.
  bool is_sqlite = false;
  std::string sqlite_database;
  ConnectTarget target;
};

// Translates an OLE DB connection string (UTF-8). With a Driver or DSN key
// the text already is ODBC: Provider is dropped, the rest passed through in
// order (a value written in ODBC braces is unbraced first, the login timeout
// is kDefaultLoginTimeoutSeconds). A Driver naming SQLite sets is_sqlite and
// sqlite_database (the Database value, required) and adds StepAPI=1,
// NoCreat=1 and Timeout=kSqliteBusyTimeoutMs, each unless given; its values go
// as written, since that driver reads no braces, and one holding ';' or
// starting with '{' fails. Otherwise SQLOLEDB/SQLNCLI/MSOLEDBSQL providers go
// to `driver` and its extra keys: Data Source/Server/Address/Addr/Network
// Address -> Server (missing or empty,
// "(local)" and "." -> localhost, also before "\instance" or ",port"), Initial
// Catalog/Database -> Database, User ID/UID -> UID and Password/PWD -> PWD
// unless integrated security, Integrated Security (or Trusted_Connection) =
// SSPI/true/yes -> Trusted_Connection=Yes, Initial File Name/AttachDBFilename
// -> AttachDbFilename, a non-empty Server SPN -> ServerSPN, Connect
// Timeout/Connection Timeout/Timeout -> login timeout in seconds
// (kDefaultLoginTimeoutSeconds when absent, 0 or not a whole number); other
// keys dropped; the driver's encrypted_keys when Use Encryption for
// Data/Encrypt is true/yes, else its unencrypted_keys; Trust Server
// Certificate/TrustServerCertificate = true/yes -> TrustServerCertificate=yes
// for a driver that has the key (has_trust_server_certificate), once; the
// target names what was tried (for a passed-through text other than
// SQLite's, from its Server, Address, Addr, Database, UID,
// Trusted_Connection and AttachDbFilename keys). A
// value holding ';', starting with '{' or with space at an edge is braced; a
// '}' inside is then written "}}" for a driver that reads it as one '}'
// (reads_doubled_braces: ODBC Driver 17 and later), and for any other (Native
// Client, "SQL Server", FreeTDS) the translation fails with
// kConnectionValueBrace, so no value can add a key. Fails for a malformed
// string, a missing provider and one it cannot serve. Error messages never
// repeat the connection string (it holds passwords).
Status TranslateConnectionString(const std::string& oledb,
                                 const SqlServerDriver& driver,
                                 OdbcConnectSpec* out);

// TranslateConnectionString for the SQL Server driver that this system
// chooses for the string's provider (ChooseSqlServerDriver), the string split
// into its pairs once; the drivers are looked at only when the string names
// no Driver or DSN of its own and a provider the translation can serve.
Status TranslateForProviderDriver(const std::string& oledb,
                                  OdbcConnectSpec* out);

// What a user waiting for a connection is told, and how long its login may
// take.
struct ConnectionWaits {
  // The server as the connection goes to it (the translated Server: "(local)"
  // and "." are localhost); for a string already ODBC its Server, Database
  // or DSN as written; "" when it names none.
  std::string server;
  // As TranslateConnectionString gives it.
  int login_timeout_seconds = kDefaultLoginTimeoutSeconds;
};

// ConnectionWaits of the OLE DB connection string `oledb`; a malformed
// string gives no server and the default timeout. Never fails.
ConnectionWaits ConnectionWaitsOf(const std::string& oledb);

}  // namespace terazi

#endif  // TERAZI_POSDB_CONNSTR_H_
