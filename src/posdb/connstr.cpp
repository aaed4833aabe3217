#include "posdb/connstr.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/message_text.h"
#include "posdb/ascii.h"
#include "posdb/odbc_string.h"
#include "posdb/oledb_pairs.h"
#include "texts/texts.h"

namespace terazi {
namespace {

// A value of the settings shown in a message is cut to this many
// characters: enough to recognise it, never a screenful.
constexpr size_t kShownValueChars = 60;

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A value written in ODBC's braces, "{SQL Server}", is that value; "}}"
// inside is one '}'. Anything else is taken as written.
std::string UnbraceOdbcValue(const std::string& value) {
  if (value.size() < 2 || value.front() != '{' || value.back() != '}') {
    return value;
  }
  std::string inner;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '}') {
      if (i + 2 < value.size() && value[i + 1] == '}') {
        inner += '}';
        ++i;
        continue;
      }
      return value;  // a lone '}' inside: not a braced value
    }
    inner += value[i];
  }
  return inner;
}

bool ContainsSqlite(const std::string& text) {
  return AsciiLower(text).find("sqlite") != std::string::npos;
}

bool IsYes(const std::string& value) {
  const std::string v = AsciiLower(value);
  return v == "true" || v == "yes";
}

// What "Use Encryption for Data" or "Encrypt" asks for. The OLE DB Driver
// 19 writes Mandatory, Optional or Strict, the older providers true or
// false (yes or no in a provider string). Optional and the words for false
// ask for none; any other word, one of a provider not known here included,
// is read as Mandatory: a word misread must not leave the connection less
// protected than the POS asked.
enum class Encryption { kNone, kMandatory, kStrict };

Encryption EncryptionAsked(const std::string* value) {
  if (value == nullptr) return Encryption::kNone;
  const std::string v = AsciiLower(TrimAsciiSpace(*value));
  if (v == "false" || v == "no" || v == "optional") return Encryption::kNone;
  if (v == "strict") return Encryption::kStrict;
  return Encryption::kMandatory;
}

bool IsTrue(const std::string& value) {
  return IsYes(value) || AsciiLower(value) == "sspi";
}

// The host, instance and port of a server as SQL Server's clients write
// it: "host\instance,port".
void SplitServer(const std::string& server, ConnectTarget* target) {
  const size_t comma = server.find(',');
  const std::string before = server.substr(0, comma);
  if (comma != std::string::npos) {
    target->port = TrimAsciiSpace(server.substr(comma + 1));
  }
  const size_t backslash = before.find('\\');
  target->server = TrimAsciiSpace(before.substr(0, backslash));
  if (backslash != std::string::npos) {
    target->instance = TrimAsciiSpace(before.substr(backslash + 1));
  }
}

// What an ODBC connection string for SQL Server names: a DSN stands for
// its server when no server is named.
ConnectTarget PassedThroughTarget(const std::vector<OleDbPair>& pairs) {
  auto value = [&pairs](std::initializer_list<const char*> keys) {
    const std::string* found = FindOleDbValue(pairs, keys);
    return found == nullptr ? std::string() : UnbraceOdbcValue(*found);
  };
  ConnectTarget target;
  target.sql_server = true;
  SplitServer(value({"server", "address", "addr", "dsn"}), &target);
  target.database = value({"database"});
  target.integrated = IsYes(value({"trusted_connection"}));
  if (!target.integrated) target.user = value({"uid"});
  target.attach_file = value({"attachdbfilename"});
  return target;
}

// The text already is an ODBC connection string; Provider, an OLE DB key, is
// left out and every other pair passes in its order.
Status PassThrough(const std::vector<OleDbPair>& pairs, OdbcConnectSpec* out) {
  const std::string* driver = FindOleDbValue(pairs, {"driver"});
  out->is_sqlite = driver != nullptr && ContainsSqlite(*driver);
  OdbcStringBuilder odbc(out->is_sqlite ? ValueForm::kPlain
                                        : ValueForm::kBraced);
  bool has_step_api = false;
  bool has_no_creat = false;
  bool has_timeout = false;
  for (const OleDbPair& pair : pairs) {
    if (pair.lower == "provider") continue;
    const std::string value = UnbraceOdbcValue(pair.value);
    if (pair.lower == "driver") {
      odbc.AddDriver(value);
    } else {
      odbc.Add(pair.key, value);
    }
    if (pair.lower == "stepapi") has_step_api = true;
    if (pair.lower == "nocreat") has_no_creat = true;
    if (pair.lower == "timeout") has_timeout = true;
    if (out->is_sqlite && pair.lower == "database") {
      out->sqlite_database = value;
    }
  }
  if (!odbc.status().ok()) return odbc.status();
  if (!out->is_sqlite) out->target = PassedThroughTarget(pairs);
  if (out->is_sqlite) {
    if (out->sqlite_database.empty()) {
      return Status::Error(kSqliteNoDatabase);
    }
    // Without it the SQLite driver reads the whole result into memory
    // before handing out the first row.
    if (!has_step_api) odbc.Add("StepAPI", "1");
    // Without it the driver creates a database file that does not exist,
    // and the query then finds no tables.
    if (!has_no_creat) odbc.Add("NoCreat", "1");
    // SQLite's busy timeout: without it a database locked by another
    // program keeps the run waiting as long as the lock is held.
    if (!has_timeout) {
      odbc.Add("Timeout", std::to_string(kSqliteBusyTimeoutMs));
    }
  }
  return odbc.Finish(&out->connection_string);
}

bool IsSqlServerProvider(const std::string& provider) {
  const std::string p = AsciiLower(provider);
  return StartsWith(p, "sqloledb") || StartsWith(p, "sqlncli") ||
         StartsWith(p, "msoledbsql");
}

// "(local)" and "." name the local machine's server, also before an
// instance name or a port; they become "localhost" unless `keep_local`
// (the driver knows them, and maybe not "localhost"). No name is the local
// server too.
std::string ServerName(const std::string& data_source, bool keep_local) {
  if (data_source.empty()) return keep_local ? "(local)" : "localhost";
  if (keep_local) return data_source;
  const size_t cut = data_source.find_first_of("\\,");
  const std::string host = AsciiLower(data_source.substr(0, cut));
  if (host == "(local)" || host == ".") {
    return "localhost" +
           (cut == std::string::npos ? "" : data_source.substr(cut));
  }
  return data_source;
}

// Seconds as ADO takes them, a whole number, except that 0 (ADO: no limit)
// gives the default too. Anything else (a sign, a fraction, a unit, too
// large) gives the default.
int LoginTimeout(const std::string* value) {
  if (value == nullptr) return kDefaultLoginTimeoutSeconds;
  const std::string v = TrimAsciiSpace(*value);
  if (v.empty() || v.size() > 9 ||
      v.find_first_not_of("0123456789") != std::string::npos) {
    return kDefaultLoginTimeoutSeconds;
  }
  const int seconds = std::atoi(v.c_str());
  return seconds > 0 ? seconds : kDefaultLoginTimeoutSeconds;
}

// The provider of a string to translate for SQL Server: fails for none and
// for one that no SQL Server driver serves.
Status SqlServerProviderOf(const std::vector<OleDbPair>& pairs,
                           std::string* provider) {
  const std::string* value = FindOleDbValue(pairs, {"provider"});
  if (value == nullptr || value->empty()) {
    return Status::Error(kNoOleDbProvider);
  }
  if (!IsSqlServerProvider(*value)) {
    return Status::Error(
        FillText(kOleDbProviderNotSupported,
                 {{"sağlayıcı", TextForMessage(*value, kShownValueChars)}}));
  }
  *provider = *value;
  return Status();
}

// `pairs` name a provider that SqlServerProviderOf accepts.
Status ToSqlServer(const std::vector<OleDbPair>& pairs,
                   const SqlServerDriver& driver, OdbcConnectSpec* out) {
  const std::string* data_source = FindOleDbValue(
      pairs, {"data source", "server", "address", "addr", "network address"});
  const std::string* database =
      FindOleDbValue(pairs, {"initial catalog", "database"});
  const std::string* user = FindOleDbValue(pairs, {"user id", "uid"});
  const std::string* password = FindOleDbValue(pairs, {"password", "pwd"});
  const std::string* integrated =
      FindOleDbValue(pairs, {"integrated security", "trusted_connection"});
  const std::string* file =
      FindOleDbValue(pairs, {"initial file name", "attachdbfilename"});
  const std::string* spn = FindOleDbValue(pairs, {"server spn", "serverspn"});

  OdbcStringBuilder odbc(driver.reads_doubled_braces ? ValueForm::kBracedDoubled
                                                     : ValueForm::kBraced);
  odbc.AddDriver(driver.name);
  // "Use Encryption for Data" is the OLE DB providers' name for it; without
  // it they did not encrypt, and neither does the translated string.
  const std::string* encrypt =
      FindOleDbValue(pairs, {"use encryption for data", "encrypt"});
  const Encryption asked = EncryptionAsked(encrypt);
  const OdbcKeys& encryption_keys =
      asked == Encryption::kNone        ? driver.unencrypted_keys
      : asked == Encryption::kMandatory ? driver.encrypted_keys
                                        : driver.strict_keys;
  // A driver that cannot encrypt as asked is not let connect with less.
  if (asked != Encryption::kNone && encryption_keys.empty()) {
    return Status::Error(
        FillText(kEncryptionNotAvailable,
                 {{"şifreleme", TextForMessage(*encrypt, kShownValueChars)},
                  {"sürücü", TextForMessage(driver.name, kShownValueChars)}}));
  }
  // "Trust Server Certificate" (the keyword of ADO and IDataInitialize) or
  // "TrustServerCertificate" (the provider string's) accepts a certificate
  // the server made for itself, as the POS's own connection then does; a
  // driver without the key checks none.
  const std::string* trust = FindOleDbValue(
      pairs, {"trust server certificate", "trustservercertificate"});
  const bool trust_asked =
      trust != nullptr && IsYes(*trust) && driver.has_trust_server_certificate;
  bool trust_written = false;
  for (const OdbcKeys* keys : {&driver.extra_keys, &encryption_keys}) {
    for (const auto& key : *keys) {
      odbc.Add(key.first, key.second);
      if (key.first == "TrustServerCertificate") trust_written = true;
    }
  }
  if (trust_asked && !trust_written) odbc.Add("TrustServerCertificate", "yes");
  const std::string server =
      ServerName(data_source ? *data_source : "", driver.keeps_local_name);
  odbc.Add("Server", server);
  if (database != nullptr && !database->empty()) {
    odbc.Add("Database", *database);
  }
  if (integrated != nullptr && IsTrue(*integrated)) {
    odbc.Add("Trusted_Connection", "Yes");
  } else if (user != nullptr && !user->empty()) {
    odbc.Add("UID", *user);
    odbc.Add("PWD", password ? *password : "");
  }
  if (file != nullptr && !file->empty()) odbc.Add("AttachDbFilename", *file);
  if (spn != nullptr && !spn->empty()) odbc.Add("ServerSPN", *spn);
  const Status s = odbc.Finish(&out->connection_string);
  if (!s.ok()) return s;
  out->login_timeout_seconds = LoginTimeout(FindOleDbValue(
      pairs, {"connect timeout", "connection timeout", "timeout"}));
  ConnectTarget* target = &out->target;
  target->sql_server = true;
  SplitServer(server, target);
  if (database != nullptr) target->database = *database;
  target->integrated = integrated != nullptr && IsTrue(*integrated);
  if (!target->integrated && user != nullptr) target->user = *user;
  if (file != nullptr) target->attach_file = *file;
  target->login_timeout_seconds = out->login_timeout_seconds;
  return Status();
}

// The translation, split once: a string naming its own Driver or DSN passes
// through; else the provider is checked and `driver_for(provider)` gives the
// driver it is translated for.
template <typename DriverFor>
Status Translate(const std::string& oledb, const DriverFor& driver_for,
                 OdbcConnectSpec* out) {
  *out = OdbcConnectSpec();
  std::vector<OleDbPair> pairs;
  std::string why;
  if (!SplitOleDbPairs(oledb, &pairs, &why)) {
    return Status::Error(
        FillText(kConnectionStringMalformed, {{"neden", why}}));
  }
  if (FindOleDbValue(pairs, {"driver", "dsn"}) != nullptr) {
    return PassThrough(pairs, out);
  }
  std::string provider;
  const Status s = SqlServerProviderOf(pairs, &provider);
  if (!s.ok()) return s;
  return ToSqlServer(pairs, driver_for(provider), out);
}

}  // namespace

Status TranslateConnectionString(const std::string& oledb,
                                 const SqlServerDriver& driver,
                                 OdbcConnectSpec* out) {
  return Translate(
      oledb, [&driver](const std::string&) { return driver; }, out);
}

Status TranslateForProviderDriver(const std::string& oledb,
                                  OdbcConnectSpec* out) {
  return Translate(oledb, ChooseSqlServerDriver, out);
}

ConnectionWaits ConnectionWaitsOf(const std::string& oledb) {
  ConnectionWaits waits;
  std::vector<OleDbPair> pairs;
  std::string why;
  if (!SplitOleDbPairs(oledb, &pairs, &why)) return waits;
  if (FindOleDbValue(pairs, {"driver", "dsn"}) != nullptr) {
    const std::string* where =
        FindOleDbValue(pairs, {"server", "database", "dsn"});
    if (where != nullptr) waits.server = *where;
    return waits;
  }
  const std::string* data_source = FindOleDbValue(
      pairs, {"data source", "server", "address", "addr", "network address"});
  waits.server = ServerName(data_source ? *data_source : "", false);
  waits.login_timeout_seconds = LoginTimeout(FindOleDbValue(
      pairs, {"connect timeout", "connection timeout", "timeout"}));
  return waits;
}

}  // namespace terazi
