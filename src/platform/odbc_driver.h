// Which installed ODBC driver serves the POS suite's SQL Server providers.
#ifndef TERAZI_PLATFORM_ODBC_DRIVER_H_
#define TERAZI_PLATFORM_ODBC_DRIVER_H_

#include <string>
#include <utility>
#include <vector>

namespace terazi {

using OdbcKeys = std::vector<std::pair<std::string, std::string>>;

// An ODBC driver for SQL Server and the keys it needs besides the translated
// ones.
struct SqlServerDriver {
  std::string name;
  // Always, e.g. FreeTDS's {"TDS_Version", "7.3"}.
  OdbcKeys extra_keys;
  // When the connection text does not ask for encryption: what makes the
  // driver connect as the OLE DB providers did, which neither encrypted
  // unless asked nor checked a certificate the server encrypts with by
  // itself (ODBC Driver 18 and later: Encrypt=no, TrustServerCertificate=yes).
  OdbcKeys unencrypted_keys;
  // When it asks for encryption; the server's certificate is then checked
  // (FreeTDS reads "Encryption=require", Microsoft's drivers "Encrypt=yes").
  // Empty: the driver has no documented way to encrypt, and such a request
  // is refused before connecting.
  OdbcKeys encrypted_keys{{"Encrypt", "yes"}};
  // When it asks for Strict encryption (TDS 8.0: encrypted before the login
  // packets, the certificate always checked): "Encrypt=strict" from ODBC
  // Driver 18 on. Empty: the driver cannot, and such a request is refused
  // before connecting (older drivers, and FreeTDS held to TDS 7.3).
  OdbcKeys strict_keys;
  // Whether the driver reads "}}" inside a braced value as one '}', as ODBC
  // Driver 17 for SQL Server and later do. Native Client and the "SQL
  // Server" driver end a braced value at its first '}', and FreeTDS at the
  // first "};": for them a value that needs braces and holds '}' is refused.
  bool reads_doubled_braces = false;
  // Whether the driver has the key TrustServerCertificate (Native Client and
  // ODBC Driver NN for SQL Server; not the "SQL Server" driver nor FreeTDS),
  // which the settings' "Trust Server Certificate=True" becomes.
  bool has_trust_server_certificate = false;
  // Whether the local server's names "(local)" and "." reach the driver as
  // written: the "SQL Server" driver documents "(local)" and nothing of
  // "localhost". The others are given "localhost", which Native Client, the
  // ODBC Drivers and FreeTDS all take for the local machine.
  bool keeps_local_name = false;
};

// The driver for an OLE DB provider name such as "SQLOLEDB.1" or
// "SQLNCLI10.1". Elsewhere than Windows this is always FreeTDS with TDS 7.3
// (its default "auto" version hangs for ever on a silent server).
SqlServerDriver ChooseSqlServerDriver(const std::string& provider);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_ODBC_DRIVER_H_
