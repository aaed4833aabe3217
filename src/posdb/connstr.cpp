#include "posdb/connstr.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/message_text.h"

namespace terazi {
namespace {

// A value of the settings shown in a message is cut to this many
// characters: enough to recognise it, never a screenful.
constexpr size_t kShownValueChars = 60;

constexpr size_t kMaxDriverNameBytes = 255;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' ||
         c == '\f';
}

std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

struct Pair {
  std::string key;    // trimmed, as written
  std::string lower;  // trimmed, lower case: the key's identity
  std::string value;
};

// The OLE DB syntax: "key=value" pairs separated by ';'; "==" in a key is
// one '='; keys and unquoted values are trimmed; a value may be enclosed in
// '"' or '\'', which then may hold ';' and, doubled, the quote itself. False,
// with the reason in *why, for a string OLE DB rejects.
bool ParsePairs(const std::string& text, std::vector<Pair>* pairs,
                std::string* why) {
  pairs->clear();
  const size_t n = text.size();
  size_t i = 0;
  for (;;) {
    while (i < n && (IsSpace(text[i]) || text[i] == ';')) ++i;
    if (i == n) return true;

    std::string key;
    while (i < n && text[i] != ';') {
      if (text[i] == '=') {
        if (i + 1 < n && text[i + 1] == '=') {
          key += '=';
          i += 2;
          continue;
        }
        break;
      }
      key += text[i++];
    }
    if (i == n || text[i] != '=') {
      *why = "a part has no '='";
      return false;
    }
    ++i;
    key = Trim(key);
    if (key.empty()) {
      *why = "a part has no key";
      return false;
    }

    while (i < n && IsSpace(text[i])) ++i;
    std::string value;
    if (i < n && (text[i] == '"' || text[i] == '\'')) {
      const char quote = text[i++];
      for (;;) {
        if (i == n) {
          *why = "a quoted value is not closed";
          return false;
        }
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            value += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      while (i < n && IsSpace(text[i])) ++i;
      if (i < n && text[i] != ';') {
        *why = "text follows a quoted value";
        return false;
      }
    } else {
      while (i < n && text[i] != ';') value += text[i++];
      value = Trim(value);
    }

    Pair pair{key, AsciiLower(key), std::move(value)};
    bool replaced = false;
    for (Pair& earlier : *pairs) {
      if (earlier.lower == pair.lower) {
        earlier.value = std::move(pair.value);
        replaced = true;
        break;
      }
    }
    if (!replaced) pairs->push_back(std::move(pair));
  }
}

// The value of the last pair whose key is one of `names` (synonyms), or
// nullptr.
const std::string* Find(const std::vector<Pair>& pairs,
                        std::initializer_list<const char*> names) {
  const std::string* found = nullptr;
  for (const Pair& pair : pairs) {
    for (const char* name : names) {
      if (pair.lower == name) found = &pair.value;
    }
  }
  return found;
}

// How a value reaches the driver. kBraced: as ODBC says, enclosed in braces
// when it holds ';', starts with '{' or has space at an edge (FreeTDS).
// kBracedDoubled: the same, and a '}' inside the braces is written "}}",
// which Microsoft's drivers read as one '}'. kPlain: as written, for the
// SQLite driver, which takes every character up to the next ';' literally,
// braces included.
enum class ValueForm { kBraced, kBracedDoubled, kPlain };

// Appends ";key=value" (no ';' for the first pair). A value that no syntax
// can carry safely fails: one holding a NUL, which would end the string in
// the driver; in plain form one holding ';' or starting with '{' (the driver
// manager would read on to a '}'); in kBraced form one that needs braces and
// holds '}', because FreeTDS ends a braced value at the first "};" and does
// not read "}}" as one '}', so the rest of the value could become keys of
// their own. Messages name the key, never the value.
Status AppendPair(const std::string& key, const std::string& value,
                  ValueForm form, std::string* out) {
  if (value.find('\0') != std::string::npos) {
    return Status::Error("the value of " + key + " holds a NUL character");
  }
  const bool has_semicolon = value.find(';') != std::string::npos;
  std::string written = value;
  if (form == ValueForm::kPlain) {
    if (has_semicolon || (!value.empty() && value.front() == '{')) {
      return Status::Error("the value of " + key +
                           " holds ';' or starts with '{', which this driver "
                           "cannot take");
    }
  } else if (has_semicolon || (!value.empty() && (value.front() == '{' ||
                                                  IsSpace(value.front()) ||
                                                  IsSpace(value.back())))) {
    if (value.find('}') == std::string::npos) {
      written = "{" + value + "}";
    } else if (form == ValueForm::kBracedDoubled) {
      written = "{";
      for (char c : value) {
        written += c;
        if (c == '}') written += '}';
      }
      written += '}';
    } else {
      return Status::Error("the value of " + key +
                           " holds '}' and needs braces, which the driver "
                           "cannot take safely");
    }
  }
  if (!out->empty()) *out += ';';
  *out += key;
  *out += '=';
  *out += written;
  return Status();
}

// FreeTDS reads a braced value that ends the string on to its very end, the
// closing brace included ("PWD={a;b}" gives the password "a;b}"), so a
// string whose last value is braced gets a closing ';'.
void EndBracedValue(std::string* text) {
  if (!text->empty() && text->back() == '}') *text += ';';
}

// A driver name is always braced, as ODBC recommends; the driver managers
// read braces there. The key is spelled as unixODBC spells it: it compares
// keys with strcasecmp, which in a Turkish locale does not match "Driver"
// ('i' is not the lower case of 'I' there). The other keys are written in
// the driver's own spelling for the same reason.
//
// unixODBC copies the name into a buffer of about a thousand bytes and
// aborts the process on a longer one; no driver's name is longer than a
// registry key's 255 characters.
Status AppendDriver(const std::string& name, std::string* out) {
  if (name.find_first_of(std::string("};\0", 3)) != std::string::npos) {
    return Status::Error("the ODBC driver name holds '}', ';' or a NUL");
  }
  if (name.size() > kMaxDriverNameBytes) {
    return Status::Error("the ODBC driver name \"" +
                         TextForMessage(name, kShownValueChars) +
                         "\" is too long");
  }
  if (!out->empty()) *out += ';';
  *out += "DRIVER={" + name + "}";
  return Status();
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

// The text already is an ODBC connection string; Provider, an OLE DB key, is
// left out and every other pair passes in its order.
Status PassThrough(const std::vector<Pair>& pairs, OdbcConnectSpec* out) {
  const std::string* driver = Find(pairs, {"driver"});
  out->is_sqlite = driver != nullptr && ContainsSqlite(*driver);
  const ValueForm form =
      out->is_sqlite ? ValueForm::kPlain : ValueForm::kBraced;
  std::string text;
  bool has_step_api = false;
  bool has_no_creat = false;
  bool has_timeout = false;
  for (const Pair& pair : pairs) {
    if (pair.lower == "provider") continue;
    if (pair.key.find_first_of("={}") != std::string::npos) {
      return Status::Error(
          "a key of the connection string holds '=' or a "
          "brace");
    }
    const std::string value = UnbraceOdbcValue(pair.value);
    Status s = pair.lower == "driver"
                   ? AppendDriver(value, &text)
                   : AppendPair(pair.key, value, form, &text);
    if (!s.ok()) return s;
    if (pair.lower == "stepapi") has_step_api = true;
    if (pair.lower == "nocreat") has_no_creat = true;
    if (pair.lower == "timeout") has_timeout = true;
    if (out->is_sqlite && pair.lower == "database") {
      out->sqlite_database = value;
    }
  }
  if (out->is_sqlite) {
    if (out->sqlite_database.empty()) {
      return Status::Error("the SQLite connection string names no Database");
    }
    // Without it the SQLite driver reads the whole result into memory
    // before handing out the first row.
    if (!has_step_api) text += ";StepAPI=1";
    // Without it the driver creates a database file that does not exist,
    // and the query then finds no tables.
    if (!has_no_creat) text += ";NoCreat=1";
    // SQLite's busy timeout: without it a database locked by another
    // program keeps the run waiting as long as the lock is held.
    if (!has_timeout) {
      text += ";Timeout=" + std::to_string(kSqliteBusyTimeoutMs);
    }
  } else {
    EndBracedValue(&text);
  }
  out->connection_string = std::move(text);
  return Status();
}

bool IsSqlServerProvider(const std::string& provider) {
  const std::string p = AsciiLower(provider);
  return StartsWith(p, "sqloledb") || StartsWith(p, "sqlncli") ||
         StartsWith(p, "msoledbsql");
}

bool IsTrue(const std::string& value) {
  const std::string v = AsciiLower(value);
  return v == "sspi" || v == "true" || v == "yes";
}

// "(local)" and "." name the local machine's server, also before an
// instance name or a port.
std::string ServerName(const std::string& data_source) {
  if (data_source.empty()) return "localhost";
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
  const std::string v = Trim(*value);
  if (v.empty() || v.size() > 9 ||
      v.find_first_not_of("0123456789") != std::string::npos) {
    return kDefaultLoginTimeoutSeconds;
  }
  const int seconds = std::atoi(v.c_str());
  return seconds > 0 ? seconds : kDefaultLoginTimeoutSeconds;
}

Status ToSqlServer(const std::vector<Pair>& pairs,
                   const SqlServerDriver& driver, OdbcConnectSpec* out) {
  const std::string* provider = Find(pairs, {"provider"});
  if (provider == nullptr || provider->empty()) {
    return Status::Error("the connection string names no OLE DB provider");
  }
  if (!IsSqlServerProvider(*provider)) {
    return Status::Error("the OLE DB provider \"" +
                         TextForMessage(*provider, kShownValueChars) +
                         "\" is not supported; only SQL Server's are");
  }
  const std::string* data_source = Find(
      pairs, {"data source", "server", "address", "addr", "network address"});
  const std::string* database = Find(pairs, {"initial catalog", "database"});
  const std::string* user = Find(pairs, {"user id", "uid"});
  const std::string* password = Find(pairs, {"password", "pwd"});
  const std::string* integrated =
      Find(pairs, {"integrated security", "trusted_connection"});
  const std::string* file =
      Find(pairs, {"initial file name", "attachdbfilename"});
  const std::string* spn = Find(pairs, {"server spn", "serverspn"});

  const ValueForm form = driver.reads_doubled_braces ? ValueForm::kBracedDoubled
                                                     : ValueForm::kBraced;
  std::string text;
  Status s = AppendDriver(driver.name, &text);
  // "Use Encryption for Data" is the OLE DB providers' name for it; without
  // it they did not encrypt, and neither does the translated string.
  const std::string* encrypt =
      Find(pairs, {"use encryption for data", "encrypt"});
  const bool encrypted = encrypt != nullptr && IsTrue(*encrypt);
  for (const OdbcKeys* keys :
       {&driver.extra_keys,
        encrypted ? &driver.encrypted_keys : &driver.unencrypted_keys}) {
    for (const auto& key : *keys) {
      if (s.ok()) s = AppendPair(key.first, key.second, form, &text);
    }
  }
  if (s.ok()) {
    s = AppendPair("Server", ServerName(data_source ? *data_source : ""), form,
                   &text);
  }
  if (s.ok() && database != nullptr && !database->empty()) {
    s = AppendPair("Database", *database, form, &text);
  }
  if (integrated != nullptr && IsTrue(*integrated)) {
    if (s.ok()) s = AppendPair("Trusted_Connection", "Yes", form, &text);
  } else if (user != nullptr && !user->empty()) {
    if (s.ok()) s = AppendPair("UID", *user, form, &text);
    if (s.ok()) {
      s = AppendPair("PWD", password ? *password : "", form, &text);
    }
  }
  if (s.ok() && file != nullptr && !file->empty()) {
    s = AppendPair("AttachDbFilename", *file, form, &text);
  }
  if (s.ok() && spn != nullptr && !spn->empty()) {
    s = AppendPair("ServerSPN", *spn, form, &text);
  }
  if (!s.ok()) return s;
  EndBracedValue(&text);
  out->connection_string = std::move(text);
  out->login_timeout_seconds = LoginTimeout(
      Find(pairs, {"connect timeout", "connection timeout", "timeout"}));
  return Status();
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseOleDbPairs(
    const std::string& text) {
  std::vector<Pair> pairs;
  std::string why;
  std::vector<std::pair<std::string, std::string>> result;
  if (!ParsePairs(text, &pairs, &why)) return result;
  for (Pair& pair : pairs) {
    result.emplace_back(std::move(pair.lower), std::move(pair.value));
  }
  return result;
}

Status TranslateConnectionString(const std::string& oledb,
                                 const SqlServerDriver& driver,
                                 OdbcConnectSpec* out) {
  *out = OdbcConnectSpec();
  std::vector<Pair> pairs;
  std::string why;
  if (!ParsePairs(oledb, &pairs, &why)) {
    return Status::Error("the connection string is not well-formed: " + why);
  }
  if (Find(pairs, {"driver", "dsn"}) != nullptr) {
    return PassThrough(pairs, out);
  }
  return ToSqlServer(pairs, driver, out);
}

}  // namespace terazi
