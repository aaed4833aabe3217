#include "platform/odbc_driver_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terazi {
namespace {

std::string Join(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += "[" + n + "]";
  return s;
}

using Keys = std::vector<std::pair<std::string, std::string>>;

TEST(OdbcDriverChoiceTest, PicksAsAWindowsAdminWould) {
  const std::vector<std::string> kBare = {"SQL Server"};
  const std::vector<std::string> kAll = {
      "SQL Server",
      "SQL Server Native Client 10.0",
      "ODBC Driver 17 for SQL Server",
      "SQL Server Native Client 11.0",
      "ODBC Driver 18 for SQL Server",
      "ODBC Driver 13 for SQL Server",
      "Microsoft Access Driver (*.mdb, *.accdb)",
  };
  const std::vector<std::string> kNativeClients = {
      "SQL Native Client", "SQL Server", "SQL Server Native Client 10.0",
      "SQL Server Native Client 11.0"};
  struct Case {
    const char* provider;
    std::vector<std::string> installed;
    const char* driver;
    bool encrypt_no;
  } cases[] = {
      // The provider's own sibling first.
      {"SQLNCLI10.1", kAll, "SQL Server Native Client 10.0", false},
      {"sqlncli10", kAll, "SQL Server Native Client 10.0", false},
      {" SQLNCLI11.1 ", kAll, "SQL Server Native Client 11.0", false},
      {"SQLNCLI", kNativeClients, "SQL Native Client", false},
      // Then the newest ODBC Driver NN, which from 18 on needs Encrypt=no
      // and TrustServerCertificate=yes.
      {"SQLOLEDB.1", kAll, "ODBC Driver 18 for SQL Server", true},
      {"MSOLEDBSQL", kAll, "ODBC Driver 18 for SQL Server", true},
      {"SQLNCLI10.1",
       {"SQL Server", "ODBC Driver 17 for SQL Server",
        "ODBC Driver 11 for SQL Server"},
       "ODBC Driver 17 for SQL Server",
       false},
      {"SQLOLEDB.1",
       {"ODBC Driver 9 for SQL Server", "ODBC Driver 10 for SQL Server"},
       "ODBC Driver 10 for SQL Server",
       false},
      {"SQLOLEDB.1",
       {"ODBC Driver 17 for SQL Server", "ODBC Driver 19 for SQL Server"},
       "ODBC Driver 19 for SQL Server",
       true},
      // Then the newest Native Client.
      {"SQLOLEDB.1", kNativeClients, "SQL Server Native Client 11.0", false},
      {"SQLNCLI11",
       {"SQL Native Client", "SQL Server Native Client 10.0"},
       "SQL Server Native Client 10.0",
       false},
      // Else the driver every Windows has, listed or not.
      {"SQLOLEDB.1", kBare, "SQL Server", false},
      {"SQLNCLI10.1", {}, "SQL Server", false},
      {"SQLOLEDB.1",
       {"ODBC Driver for SQL Server", "ODBC Driver x for SQL Server",
        "SQL Server Native Client", "SQL Server Native Client 11.0 (beta)",
        "FreeTDS", "SQLite3"},
       "SQL Server",
       false},
  };
  for (const Case& c : cases) {
    const SqlServerDriver d =
        ChooseSqlServerDriverFrom(c.provider, c.installed);
    EXPECT_EQ(d.name, c.driver)
        << "provider: " << c.provider << " installed: " << Join(c.installed);
    // Driver 18 and later connect as the OLE DB providers did only with
    // both keys; asked to encrypt, every driver checks the certificate.
    const Keys unencrypted =
        c.encrypt_no
            ? Keys{{"Encrypt", "no"}, {"TrustServerCertificate", "yes"}}
            : Keys{};
    const std::string input = std::string("provider: ") + c.provider +
                              " installed: " + Join(c.installed);
    EXPECT_EQ(d.unencrypted_keys, unencrypted) << input;
    EXPECT_EQ(d.encrypted_keys, (Keys{{"Encrypt", "yes"}})) << input;
    const Keys strict = c.encrypt_no ? Keys{{"Encrypt", "strict"}} : Keys{};
    EXPECT_EQ(d.strict_keys, strict) << input;
    EXPECT_EQ(d.extra_keys, Keys{}) << input;
  }
}

// How each driver reads a connection string: only ODBC Driver 17 and later
// read "}}" inside braces as one '}'; every Native Client and ODBC Driver NN
// has TrustServerCertificate, the "SQL Server" driver has not; only ODBC
// Driver 18 and later encrypt Strict; only the "SQL Server" driver is given
// "(local)" as written.
TEST(OdbcDriverChoiceTest, BracesTrustStrictAndLocalNameByDriver) {
  const struct {
    const char* name;
    bool doubled_braces;
    bool trust_key;
    bool strict;
    bool local_name;
  } cases[] = {
      {"ODBC Driver 18 for SQL Server", true, true, true, false},
      {"ODBC Driver 17 for SQL Server", true, true, false, false},
      {"odbc driver 19 for sql server", true, true, true, false},
      {"ODBC Driver 100 for SQL Server", true, true, true, false},
      {"ODBC Driver 13 for SQL Server", false, true, false, false},
      {"ODBC Driver 11 for SQL Server", false, true, false, false},
      {"SQL Server Native Client 11.0", false, true, false, false},
      {"SQL Server Native Client 10.0", false, true, false, false},
      {"SQL Native Client", false, true, false, false},
      {"SQL Server", false, false, false, true},
  };
  for (const auto& c : cases) {
    // Installed alone, and beside the driver every Windows has.
    for (const std::vector<std::string>& installed :
         {std::vector<std::string>{c.name},
          std::vector<std::string>{"SQL Server", c.name}}) {
      const SqlServerDriver d =
          ChooseSqlServerDriverFrom("SQLOLEDB.1", installed);
      EXPECT_EQ(d.name, c.name) << Join(installed);
      EXPECT_EQ(d.reads_doubled_braces, c.doubled_braces) << Join(installed);
      EXPECT_EQ(d.has_trust_server_certificate, c.trust_key) << Join(installed);
      EXPECT_EQ(!d.strict_keys.empty(), c.strict) << Join(installed);
      EXPECT_EQ(d.keeps_local_name, c.local_name) << Join(installed);
    }
  }
  // The provider's own Native Client, chosen before a newer driver.
  const SqlServerDriver sibling = ChooseSqlServerDriverFrom(
      "SQLNCLI10.1",
      {"ODBC Driver 18 for SQL Server", "SQL Server Native Client 10.0"});
  EXPECT_EQ(sibling.name, "SQL Server Native Client 10.0");
  EXPECT_FALSE(sibling.reads_doubled_braces);
  EXPECT_TRUE(sibling.has_trust_server_certificate);
}

TEST(OdbcDriverChoiceTest, KeepsTheSpellingOfTheInstalledName) {
  EXPECT_EQ(ChooseSqlServerDriverFrom(
                "SQLNCLI10.1", {"sql server native client 10.0", "SQL Server"})
                .name,
            "sql server native client 10.0");
}

}  // namespace
}  // namespace terazi
