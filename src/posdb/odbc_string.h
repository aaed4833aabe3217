// Writing an ODBC connection string that no value can add a key to.
#ifndef TERAZI_POSDB_ODBC_STRING_H_
#define TERAZI_POSDB_ODBC_STRING_H_

#include <string>

#include "platform/status.h"

namespace terazi {

// How a value reaches the driver. kBraced: as ODBC says, enclosed in braces
// when it holds ';', starts with '{' or has space at an edge (FreeTDS, Native
// Client, "SQL Server"). kBracedDoubled: the same, and a '}' inside the
// braces is written "}}", which ODBC Driver 17 and later read as one '}'.
// kPlain: as written, for the SQLite driver, which takes every character up to
// the next ';' literally, braces included.
enum class ValueForm { kBraced, kBracedDoubled, kPlain };

// Builds "key=value;key=value" pair by pair. The first pair that cannot be
// written safely fails the whole string: its status is kept, and every later
// pair is ignored, so a caller adds all its pairs and asks once. Messages
// name the key, never the value (values hold passwords).
class OdbcStringBuilder {
 public:
  explicit OdbcStringBuilder(ValueForm form) : form_(form) {}

  // Adds the driver's name, always braced, as ODBC recommends (the driver
  // managers read braces there). Fails for a name holding '}', ';' or a NUL,
  // or longer than 255 bytes: unixODBC copies the name into a buffer of
  // about a thousand bytes and aborts the process on a longer one, and no
  // driver's name is longer than a registry key's 255 characters.
  void AddDriver(const std::string& name);

  // Adds "key=value". Fails for a key holding '=' or a brace, and for a
  // value that no syntax can carry safely: one holding a NUL, which would
  // end the string in the driver; in plain form one holding ';' or starting
  // with '{' (the driver manager would read on to a '}'); in kBraced form one
  // that needs braces and holds '}' (kConnectionValueBrace), because
  // FreeTDS ends a braced value at the first "};", Native Client and the
  // "SQL Server" driver at the first '}', and none reads "}}" as one '}', so
  // the rest of the value could become keys of their own.
  void Add(const std::string& key, const std::string& value);

  // The first failure, or ok.
  const Status& status() const { return status_; }

  // The string, or the first failure. In a braced form a string whose last
  // value is braced gets a closing ';': FreeTDS reads such a value on to the
  // string's very end, the closing brace included ("PWD={a;b}" gives the
  // password "a;b}").
  Status Finish(std::string* out) const;

 private:
  void Append(const std::string& key, const std::string& written);

  ValueForm form_;
  std::string text_;
  Status status_;
};

}  // namespace terazi

#endif  // TERAZI_POSDB_ODBC_STRING_H_
