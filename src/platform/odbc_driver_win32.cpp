#include <string>
#include <vector>

#include "odbc_api.h"
#include "platform/odbc_driver.h"
#include "platform/odbc_driver_choice.h"
#include "platform/unicode.h"

namespace terazi {
namespace {

// Owns the environment handle of the driver listing and frees it. (The
// connection's handles are posdb's OdbcHandle, a layer above this one.)
class OdbcEnvironment {
 public:
  explicit OdbcEnvironment(SQLHENV env) : env_(env) {}
  ~OdbcEnvironment() { SQLFreeHandle(SQL_HANDLE_ENV, env_); }
  OdbcEnvironment(const OdbcEnvironment&) = delete;
  OdbcEnvironment& operator=(const OdbcEnvironment&) = delete;

  SQLHENV get() const { return env_; }

 private:
  SQLHENV env_;
};

// The descriptions of the installed ODBC drivers, as the ODBC Data Source
// Administrator lists them; empty when the driver manager cannot tell.
std::vector<std::string> InstalledOdbcDrivers() {
  std::vector<std::string> names;
  SQLHENV handle = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(
          SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) {
    return names;
  }
  const OdbcEnvironment owner(handle);
  const SQLHENV env = owner.get();
  if (SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                                  0))) {
    SQLWCHAR description[512];
    SQLWCHAR attributes[2];  // not needed; only its truncation is reported
    SQLSMALLINT description_length = 0;
    SQLSMALLINT attributes_length = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDriversW(
        env, direction, description,
        static_cast<SQLSMALLINT>(sizeof description / sizeof *description),
        &description_length, attributes,
        static_cast<SQLSMALLINT>(sizeof attributes / sizeof *attributes),
        &attributes_length))) {
      std::u16string name;
      for (const SQLWCHAR* p = description; *p != 0; ++p) {
        name.push_back(static_cast<char16_t>(*p));
      }
      names.push_back(Utf16ToUtf8(name));
      direction = SQL_FETCH_NEXT;
    }
  }
  return names;
}

}  // namespace

SqlServerDriver ChooseSqlServerDriver(const std::string& provider) {
  return ChooseSqlServerDriverFrom(provider, InstalledOdbcDrivers());
}

}  // namespace terazi
