// The connection-string translation on arbitrary text. Checked for every
// input:
//  - the result is a well-formed ODBC connection string, read as FreeTDS
//    reads one; a translated SQL Server string has only the keys the
//    translation writes, each once, and a passed-through one only the
//    input's own keys (and StepAPI, NoCreat, Timeout for SQLite): no value of
//    the input can add a key or end the string early;
//  - a failure's message never shows the password;
//  - SQLite is reached only through a string that names its driver.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "platform/odbc_driver.h"
#include "posdb/connstr.h"
#include "posdb/oledb_pairs.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Reads an ODBC connection string as FreeTDS does: key=value pairs split at
// ';'; a value that starts with '{' runs to the first '}' (FreeTDS reads no
// "}}" inside braces), which must end the pair; any other value runs to the
// next ';'. Returns false for a string that is not well formed.
bool OdbcKeys(std::string_view s, std::multiset<std::string>* keys) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t eq = s.find('=', i);
    if (eq == std::string_view::npos) return false;
    std::string key(s.substr(i, eq - i));
    if (key.empty() || key.find_first_of(";{}") != std::string::npos) {
      return false;
    }
    keys->insert(Lower(key));
    i = eq + 1;
    if (i < s.size() && s[i] == '{') {
      const size_t close = s.find('}', i);
      if (close == std::string_view::npos) return false;
      i = close + 1;
      if (i < s.size() && s[i] != ';') return false;
    } else {
      while (i < s.size() && s[i] != ';') ++i;
    }
    if (i < s.size()) ++i;  // the ';'
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool passthrough = false;
  for (const auto& [key, value] : terazi::ParseOleDbPairs(text)) {
    if (key == "driver" || key == "dsn") passthrough = true;
  }

  const terazi::SqlServerDriver driver =
      terazi::ChooseSqlServerDriver("SQLOLEDB.1");
  terazi::OdbcConnectSpec spec;
  const terazi::Status status =
      terazi::TranslateConnectionString(text, driver, &spec);
  if (!status.ok()) {
    // The same text with a password of our own at its end (a later pair
    // replaces an earlier one): a failure's message must not show it.
    const std::string marker = "gizli&parola-7351";
    const std::string with_password = text + ";Password=" + marker;
    bool marker_only_as_password = false;
    for (const auto& [key, value] : terazi::ParseOleDbPairs(with_password)) {
      if (key == "password" && value == marker) {
        marker_only_as_password = true;
      } else if (key.find(marker) != std::string::npos ||
                 value.find(marker) != std::string::npos) {
        return 0;
      }
    }
    if (!marker_only_as_password) return 0;
    terazi::OdbcConnectSpec spec2;
    const terazi::Status status2 =
        terazi::TranslateConnectionString(with_password, driver, &spec2);
    Check(status2.ok() || status2.message().find(marker) == std::string::npos,
          "a failure does not show the password");
    return 0;
  }
  Check(spec.login_timeout_seconds >= 0, "a login timeout of 0 s or more");
  Check(!spec.is_sqlite || passthrough, "SQLite is reached by its driver");
  std::multiset<std::string> keys;
  Check(OdbcKeys(spec.connection_string, &keys),
        "the translation is a well-formed ODBC connection string");
  if (passthrough) {
    // Passed through: the input's own keys without Provider, and StepAPI,
    // NoCreat and Timeout for SQLite.
    std::set<std::string> given;
    for (const auto& [key, value] : terazi::ParseOleDbPairs(text)) {
      given.insert(Lower(key));
    }
    for (const std::string& key : keys) {
      Check(key != "provider", "Provider is dropped");
      Check(given.count(key) == 1 ||
                (spec.is_sqlite &&
                 (key == "stepapi" || key == "nocreat" || key == "timeout")),
            "only the input's own keys");
    }
    if (spec.is_sqlite) {
      Check(!spec.sqlite_database.empty(), "SQLite names its database");
      Check(keys.count("stepapi") == 1, "SQLite is read a row at a time");
      Check(keys.count("nocreat") == 1, "SQLite never creates the database");
      Check(keys.count("timeout") == 1, "SQLite waits for a lock in bounds");
    }
    return 0;
  }
  std::set<std::string> allowed = {"driver",
                                   "server",
                                   "database",
                                   "uid",
                                   "pwd",
                                   "trusted_connection",
                                   "attachdbfilename",
                                   "serverspn"};
  for (const auto& [key, value] : driver.extra_keys) allowed.insert(Lower(key));
  for (const auto& [key, value] : driver.unencrypted_keys) {
    allowed.insert(Lower(key));
  }
  for (const auto& [key, value] : driver.encrypted_keys) {
    allowed.insert(Lower(key));
  }
  for (const std::string& key : keys) {
    Check(allowed.count(key) == 1, "only the translation's own keys");
    Check(keys.count(key) == 1, "each key once");
  }
  Check(keys.count("driver") == 1, "the driver is named");
  return 0;
}
