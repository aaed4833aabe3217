#include "platform/odbc_driver.h"

namespace terazi {

namespace {

// FreeTDS reads a value of the max types (nvarchar(max)) whole into memory
// before any of it is asked for. TextSize makes it ask the server, right
// after the login, to send no more than this many bytes of such a value:
// far more than the few dozen characters the export reads of any value, so
// that a value cut here is still seen to be longer than what is read of it.
constexpr char kTextSizeBytes[] = "4096";

}  // namespace

SqlServerDriver ChooseSqlServerDriver(const std::string& /*provider*/) {
  SqlServerDriver driver;
  driver.name = "FreeTDS";
  driver.extra_keys = {{"TDS_Version", "7.3"}, {"TextSize", kTextSizeBytes}};
  driver.encrypted_keys = {{"Encryption", "require"}};
  // No strict_keys: FreeTDS 1.3 (Debian 12's) knows "Encryption" off,
  // request and require only, and Strict needs TDS 8.0, not the 7.3 above.
  driver.reads_doubled_braces = false;
  return driver;
}

}  // namespace terazi
