// How the Windows build picks a SQL Server ODBC driver among the installed
// ones: pure, so that every build can test it.
#ifndef TERAZI_PLATFORM_ODBC_DRIVER_CHOICE_H_
#define TERAZI_PLATFORM_ODBC_DRIVER_CHOICE_H_

#include <string>
#include <vector>

#include "platform/odbc_driver.h"

namespace terazi {

// The driver for an OLE DB provider name ("SQLNCLI10.1", "SQLOLEDB.1",
// "MSOLEDBSQL", ...), given the names of the installed ODBC drivers (as
// SQLDrivers lists them), the way a Windows admin would pick it:
//   1. the provider's own ODBC sibling when it is installed: SQLNCLI ->
//      "SQL Native Client", SQLNCLI10 -> "SQL Server Native Client 10.0",
//      SQLNCLI11 -> "SQL Server Native Client 11.0" (a version suffix such as
//      ".1" and letter case do not matter);
//   2. else the newest "ODBC Driver NN for SQL Server";
//   3. else the newest SQL Server Native Client;
//   4. else "SQL Server", the driver that every Windows has.
// The OLE DB providers did not encrypt unless asked to, and did not check
// the certificate of a server that encrypts all the same ("Force
// Encryption"); ODBC Driver 18 and later encrypt by default and check it
// whenever the connection is encrypted, so unless encryption is asked for
// they get Encrypt=no and TrustServerCertificate=yes. Only ODBC Driver 17
// and later read "}}" inside braces as one '}' (reads_doubled_braces); every
// Native Client and every ODBC Driver NN has TrustServerCertificate.
SqlServerDriver ChooseSqlServerDriverFrom(
    const std::string& provider, const std::vector<std::string>& installed);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_ODBC_DRIVER_CHOICE_H_
