// The module baglanmodul: the one connection to the POS database and the
// connection state that decides where it goes.
#ifndef TERAZI_POSDB_BAGLANMODUL_H_
#define TERAZI_POSDB_BAGLANMODUL_H_

#include <string>

#include "platform/status.h"
#include "posdb/odbc.h"
#include "posdb/settings.h"

namespace terazi {

// Local mode: the SQL Server of this machine with the POS database file
// attached. Character for character, with its two inner double quotes and
// the empty "Server SPN=" at its end.
extern const char kLocalConnectionString[];

// Server mode: this prefix followed directly by serverConnectionString.
extern const char kServerPrefix[];  // "Provider=SQLOLEDB.1; "

// Where the connection goes: 0 and 1, as the POS suite's baglanmodul
// numbers the two modes.
enum ConnectionMode : int {
  kLocalMode = 0,   // the SQL Server of this machine, the POS file attached
  kServerMode = 1,  // the POS server named in the settings file
};

// The connection state of one run, created unset and living as long as the
// run (the export run makes it; nothing keeps it between runs). Its members
// carry the names the POS suite's baglanmodul gives its module variables.
struct ConnectionState {
  // The one connection to the POS database; closed until OpenConnection.
  OdbcConnection dbConnection;
  ConnectionMode connectionMode = kLocalMode;
  // In server mode, the text that follows the server prefix.
  std::string serverConnectionString;
  // The connection text found in the POS settings file (UTF-8).
  std::string posConnectionString;
};

// Sets the state from what the settings file gave: posConnectionString is
// its text; the mode is the one the settings decided
// (PosSettings::server_mode), with, in server mode, a copy of the text as
// serverConnectionString, else an empty one.
void ApplyPosSettings(const PosSettings& settings, ConnectionState* state);

// The OLE DB connection string of the state's mode: the local connection
// string, or the server prefix followed by serverConnectionString.
std::string ModeConnectionString(const ConnectionState& state);

// Translates the mode's connection string for the driver that serves its
// provider (TranslateForProviderDriver) and opens dbConnection with it. A
// failure leaves dbConnection closed; its message never holds the connection
// string, and starts with the refusal in Turkish where SQL Server's is one the
// program knows (ExplainRefusal).
Status OpenConnection(ConnectionState* state);

}  // namespace terazi

#endif  // TERAZI_POSDB_BAGLANMODUL_H_
