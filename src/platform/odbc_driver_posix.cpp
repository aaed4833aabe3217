#include "platform/odbc_driver.h"

namespace terazi {

SqlServerDriver ChooseSqlServerDriver(const std::string& /*provider*/) {
  SqlServerDriver driver;
  driver.name = "FreeTDS";
  driver.extra_keys = {{"TDS_Version", "7.3"}};
  driver.encrypted_keys = {{"Encryption", "require"}};
  driver.reads_doubled_braces = false;
  return driver;
}

}  // namespace terazi
