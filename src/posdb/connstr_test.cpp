/*
 * Checks TranslateConnectionString against fixed OLE DB and ODBC strings, case by case. Each test
 * builds its input, translates it for one driver and compares the ODBC text, the login timeout,
 * the SQLite fields or the ConnectTarget with what is expected. The driver is either FreeTds()
 * built here or one that ChooseSqlServerDriverFrom picks for a provider and a list of installed
 * driver names. Refusals are checked against messages built through FillText from the same text
 * constants, and must leave connection_string empty. The tests share no state, and only
 * OverlongDriverNameIsRefused reuses a spec, so that a refusal after a success must empty it.
 */
#include "posdb/connstr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/odbc_driver_choice.h"
#include "posdb/ascii.h"
#include "texts/texts.h"

namespace terazi {
namespace {

using namespace std::string_literals;

// A connection string as a local install stores it. The User ID value opens with a quote, so the
// quoted value runs through ";Initial Catalog=" up to the next quote. The Server SPN is empty.
const char kLocal[] =
    "Provider=SQLNCLI10.1;Integrated Security=SSPI;Persist Security "
    "Info=False;User ID=\";Initial Catalog=\";Data Source=localhost;Initial "
    "File Name=C:\\LumPOS-Restaurant\\LumData\\Lum POS.mdf;Server SPN=";
// The provider prefix most cases start from. The blank after ';' shows that space before a key
// does not become part of it: every case built on it still yields a plain "Server=…".
const std::string kServer = "Provider=SQLOLEDB.1; ";
// How every SQL Server translation through FreeTds() begins: the driver name in braces, then its
// extra_keys in order, each ending in ';'.
const std::string kTds = "DRIVER={FreeTDS};TDS_Version=7.3;";

// A driver description built by hand. Fields it leaves unset keep their defaults, and the tests
// show it gets no TrustServerCertificate key and no keys when encryption is not asked.
// reads_doubled_braces is false, so a braced value holding '}' is refused for it.
SqlServerDriver FreeTds() {
  SqlServerDriver driver;
  driver.name = "FreeTDS";
  driver.extra_keys = {{"TDS_Version", "7.3"}};
  driver.encrypted_keys = {{"Encryption", "require"}};
  driver.reads_doubled_braces = false;
  return driver;
}

// One expected translation. timeout defaults to 15, the value of kDefaultLoginTimeoutSeconds, so
// only the cases that change the login timeout need to name one.
struct Translation {
  std::string input;
  std::string expected;  // the ODBC connection string
  int timeout = 15;
};

// Translates each case for FreeTds(). ASSERT stops at the first refused input, since comparing an
// empty spec would only add noise. is_sqlite must stay false because none of these strings names
// an SQLite driver.
void CheckTranslations(const std::vector<Translation>& cases) {
  for (const Translation& c : cases) {
    OdbcConnectSpec odbc;
    const Status s = TranslateConnectionString(c.input, FreeTds(), &odbc);
    ASSERT_TRUE(s.ok()) << s.message() << "\ninput: " << c.input;
    EXPECT_EQ(odbc.connection_string, c.expected) << "input: " << c.input;
    EXPECT_EQ(odbc.login_timeout_seconds, c.timeout) << "input: " << c.input;
    EXPECT_FALSE(odbc.is_sqlite) << "input: " << c.input;
  }
}

TEST(ConnStrTest, TranslatesTheLocalString) {
  // The quoted User ID swallows Initial Catalog, and integrated security
  // drops it; the empty Server SPN is left out.
  CheckTranslations(
      {{kLocal, kTds + "Server=localhost;Trusted_Connection=Yes;"
                       "AttachDbFilename=C:\\LumPOS-Restaurant\\LumData\\"
                       "Lum POS.mdf"}});
}

// The output keeps a fixed key order: Server, Database, UID, PWD, Trusted_Connection, then
// AttachDbFilename, whatever the input order. A User ID brings a PWD key even without a Password,
// while a Password alone brings nothing. A braced value is followed by ';' even at the end, so
// Password="a;b" gives "PWD={a;b};". A timeout of 0, below 0, fractional, empty or too large gives
// 15.
TEST(ConnStrTest, TranslatesServerStrings) {
  CheckTranslations({
      {kServer + "Data Source=192.168.1.10;Initial Catalog=POS;User ID=sa;"
                 "Password=Gizli",
       kTds + "Server=192.168.1.10;Database=POS;UID=sa;PWD=Gizli"},
      // Server names.
      {kServer + "Data Source=srv,1433", kTds + "Server=srv,1433"},
      {kServer + "Data Source=SRV\\SQLEXPRESS",
       kTds + "Server=SRV\\SQLEXPRESS"},
      {kServer + "Data Source=(local)", kTds + "Server=localhost"},
      {kServer + "Data Source=(LOCAL)\\SQLEXPRESS",
       kTds + "Server=localhost\\SQLEXPRESS"},
      {kServer + "Data Source=.", kTds + "Server=localhost"},
      {kServer + "Data Source=.\\inst", kTds + "Server=localhost\\inst"},
      {kServer + "Data Source=.,1500", kTds + "Server=localhost,1500"},
      {kServer + "Data Source=.srv", kTds + "Server=.srv"},
      {kServer + "Server=a", kTds + "Server=a"},
      {kServer + "Address=b", kTds + "Server=b"},
      {kServer + "Addr=c", kTds + "Server=c"},
      {kServer + "Network Address=d", kTds + "Server=d"},
      {kServer, kTds + "Server=localhost"},
      // Integrated security.
      {kServer + "Data Source=s;Integrated Security=SSPI;User ID=u;Password=p",
       kTds + "Server=s;Trusted_Connection=Yes"},
      {kServer + "Data Source=s;Integrated Security=true;User ID=u",
       kTds + "Server=s;Trusted_Connection=Yes"},
      {kServer + "Data Source=s;integrated security=YES",
       kTds + "Server=s;Trusted_Connection=Yes"},
      {kServer + "Data Source=s;Trusted_Connection=yes",
       kTds + "Server=s;Trusted_Connection=Yes"},
      {kServer + "Data Source=s;Integrated Security=False;User ID=u;"
                 "Password=p",
       kTds + "Server=s;UID=u;PWD=p"},
      // Login timeouts.
      {kServer + "Data Source=s;Connect Timeout=5", kTds + "Server=s", 5},
      {kServer + "Data Source=s;Timeout=30", kTds + "Server=s", 30},
      {kServer + "Data Source=s;Connection Timeout=7", kTds + "Server=s", 7},
      {kServer + "Data Source=s;Connect Timeout= 20 ", kTds + "Server=s", 20},
      // OLE DB's "no limit": the default instead, never an endless wait.
      {kServer + "Data Source=s;Connect Timeout=0", kTds + "Server=s", 15},
      {kServer + "Data Source=s;Connect Timeout=000", kTds + "Server=s", 15},
      {kServer + "Data Source=s;Connect Timeout=1", kTds + "Server=s", 1},
      {kServer + "Data Source=s;Connect Timeout=abc", kTds + "Server=s", 15},
      {kServer + "Data Source=s;Connect Timeout=-1", kTds + "Server=s", 15},
      {kServer + "Data Source=s;Connect Timeout=2.5", kTds + "Server=s", 15},
      {kServer + "Data Source=s;Connect Timeout=99999999999", kTds + "Server=s",
       15},
      {kServer + "Data Source=s;Connect Timeout=", kTds + "Server=s", 15},
      // Quotes, and values that need braces.
      {kServer + "Data Source=s;User ID=u;Password=\"a;b\"",
       kTds + "Server=s;UID=u;PWD={a;b};"},
      {kServer + "Data Source=s;User ID=u;Password='it''s'",
       kTds + "Server=s;UID=u;PWD=it's"},
      {kServer + "Data Source=s;User ID=u;Password=\"say \"\"hi\"\"\"",
       kTds + "Server=s;UID=u;PWD=say \"hi\""},
      {kServer + "Data Source=s;User ID=u;Password=\" x \"",
       kTds + "Server=s;UID=u;PWD={ x };"},
      {kServer + "Data Source=s;User ID=u;Password=\"{x\"",
       kTds + "Server=s;UID=u;PWD={{x};"},
      {kServer + "Data Source=s;User ID=u;Password=a}b=c",
       kTds + "Server=s;UID=u;PWD=a}b=c"},
      {kServer + "Data Source=s;User ID=u;Password=Gizli&\xC5\x9E"
                 "ifre",
       kTds + "Server=s;UID=u;PWD=Gizli&\xC5\x9E"
              "ifre"},
      // Injection attempts stay inside their value.
      {kServer + "Data Source=s;User ID=u;Password=\"x;Driver=evil\"",
       kTds + "Server=s;UID=u;PWD={x;Driver=evil};"},
      {kServer + "Data Source=s;User ID=\"u;Trusted_Connection=Yes\"",
       kTds + "Server=s;UID={u;Trusted_Connection=Yes};PWD="},
      {kServer + "Data Source=\"s;Server=evil\"",
       kTds + "Server={s;Server=evil};"},
      // Duplicates and synonyms: the later one.
      {kServer + "Data Source=a;Data Source=b", kTds + "Server=b"},
      {kServer + "data source=a;DATA SOURCE=b", kTds + "Server=b"},
      {kServer + "Server=a;Data Source=b", kTds + "Server=b"},
      {kServer + "Data Source=s;User ID=a;UID=b;Pwd=x;Password=y",
       kTds + "Server=s;UID=b;PWD=y"},
      {kServer + "Provider=SQLNCLI11;Data Source=s", kTds + "Server=s"},
      {"provider=sqloledb;Data Source=s", kTds + "Server=s"},
      {"Provider=MSOLEDBSQL;Data Source=s", kTds + "Server=s"},
      // Other keys are dropped; empty values are left out.
      {kServer + "Data Source=s;Persist Security Info=False;Application "
                 "Name=x;Workstation ID=w;Packet Size=4096",
       kTds + "Server=s"},
      {kServer + "Data Source=;Initial Catalog=;User ID=;Password=;Initial "
                 "File Name=;Server SPN=",
       kTds + "Server=localhost"},
      {kServer + "Data Source=s;User ID=u;Password=",
       kTds + "Server=s;UID=u;PWD="},
      {kServer + "Data Source=s;User ID=u", kTds + "Server=s;UID=u;PWD="},
      {kServer + "Data Source=s;Password=p", kTds + "Server=s"},
      // Files and SPNs.
      {kServer + "Data Source=s;AttachDBFilename=D:\\Data\\pos.mdf;Database=P",
       kTds + "Server=s;Database=P;AttachDbFilename=D:\\Data\\pos.mdf"},
      {kServer + "Data Source=s;Server SPN=MSSQLSvc/s.lan:1433",
       kTds + "Server=s;ServerSPN=MSSQLSvc/s.lan:1433"},
      // Line breaks between pairs, as a settings file may hold them.
      {kServer + "\n    Data Source=s;\n    User ID=u;\n    Password=p\n  ",
       kTds + "Server=s;UID=u;PWD=p"},
  });
}

// The local server's names by driver: the "SQL Server" driver gets
// "(local)" and "." as written, with their instance and port, since
// "(local)" is the name it documents; the others get "localhost". Other
// names pass as written to all.
TEST(ConnStrTest, LocalServerNameByDriver) {
  // The first entry picks from no installed drivers and so yields the "SQL Server" driver, as
  // ClosingBraceInABracedValue asserts. The next three are named drivers, and FreeTDS is built by
  // hand.
  const std::vector<SqlServerDriver> drivers = {
      ChooseSqlServerDriverFrom("SQLOLEDB.1", {}),
      ChooseSqlServerDriverFrom("SQLNCLI11.1",
                                {"SQL Server Native Client 11.0"}),
      ChooseSqlServerDriverFrom("SQLOLEDB.1",
                                {"ODBC Driver 17 for SQL Server"}),
      ChooseSqlServerDriverFrom("SQLOLEDB.1",
                                {"ODBC Driver 18 for SQL Server"}),
      FreeTds()};
  struct Case {
    std::string data_source;  // "" for none
    std::string old_driver;   // Server for the "SQL Server" driver
    std::string others;       // Server for every other driver
  } cases[] = {
      {"(local)", "(local)", "localhost"},
      {"(LOCAL)\\SQLEXPRESS", "(LOCAL)\\SQLEXPRESS", "localhost\\SQLEXPRESS"},
      {"(local),1500", "(local),1500", "localhost,1500"},
      {".", ".", "localhost"},
      {".\\inst", ".\\inst", "localhost\\inst"},
      {".,1500", ".,1500", "localhost,1500"},
      {".\\inst,1500", ".\\inst,1500", "localhost\\inst,1500"},
      {"", "(local)", "localhost"},
      {"localhost", "localhost", "localhost"},
      {".srv", ".srv", ".srv"},
      {"KASA\\POS,1433", "KASA\\POS,1433", "KASA\\POS,1433"},
  };
  // Each Data Source goes to every driver. An empty one leaves the key out entirely, and a Server
  // must still come out: "(local)" for the "SQL Server" driver and "localhost" for the rest.
  for (const Case& c : cases) {
    const std::string input =
        kServer + (c.data_source.empty() ? "" : "Data Source=" + c.data_source);
    for (const SqlServerDriver& driver : drivers) {
      const std::string& expected =
          driver.name == "SQL Server" ? c.old_driver : c.others;
      OdbcConnectSpec spec;
      const Status s = TranslateConnectionString(input, driver, &spec);
      ASSERT_TRUE(s.ok()) << "input: " << input << "\n" << s.message();
      const std::string& text = spec.connection_string;
      // The expected server is compared with everything after ";Server=" (8 bytes), so Server must
      // be the last key written. For example, "DRIVER={SQL Server};Server=(local)" yields
      // "(local)".
      const size_t at = text.find(";Server=");
      ASSERT_NE(at, std::string::npos) << text;
      EXPECT_EQ(text.substr(at + 8), expected)
          << "input: " << input << " driver: " << driver.name;
      // The target, joined back as host, "\instance" and ",port", must give exactly the text sent
      // to the driver. So the split loses nothing, and the target follows the name each driver
      // gets, "(local)" included.
      const ConnectTarget& t = spec.target;
      EXPECT_EQ(t.server + (t.instance.empty() ? "" : "\\" + t.instance) +
                    (t.port.empty() ? "" : "," + t.port),
                expected)
          << "input: " << input << " driver: " << driver.name;
    }
  }
}

// Encryption as the connection text asks for it, never less, in the words
// of the driver that serves it: each word of "Use Encryption for Data" and
// "Encrypt" (the OLE DB Driver 19 writes Mandatory, Optional or Strict, the
// older providers true or false) with each driver. A driver that cannot
// do what is asked is refused before connecting.
TEST(ConnStrTest, EncryptsAsAskedByEachDriver) {
  // The three levels a word can ask for: nothing, encryption, or strict encryption.
  enum Asked { kNone, kMandatory, kStrict };
  // Mixed case and blanks around a word show that words match without case after trimming. "-"
  // stands for leaving the key out altogether.
  const struct {
    std::string value;  // "-" for no such key
    Asked asked;
  } words[] = {
      {"-", kNone},
      {"False", kNone},
      {"false", kNone},
      {"No", kNone},
      {"Optional", kNone},
      {"OPTIONAL", kNone},
      {" optional ", kNone},
      {"True", kMandatory},
      {"yes", kMandatory},
      {"YES", kMandatory},
      {"Mandatory", kMandatory},
      {"mandatory", kMandatory},
      {"Strict", kStrict},
      {"STRICT", kStrict},
      {" strict", kStrict},
      // Words of no known meaning are read as Mandatory, never as none.
      {"SSPI", kMandatory},
      {"1", kMandatory},
      {"0", kMandatory},
      {"", kMandatory},
      {"Required", kMandatory},
  };
  // What ODBC Driver 18 and 19 get when nothing is asked: they are told not to encrypt and to
  // trust the certificate.
  const std::string kUnencrypted18 = "Encrypt=no;TrustServerCertificate=yes;";
  // Keys per driver for each level, written between the driver head and Server=s. A strict column
  // of "!" means the driver is expected to refuse.
  const struct {
    SqlServerDriver driver;
    std::string none;       // keys when no encryption is asked
    std::string mandatory;  // when it is
    std::string strict;     // when Strict is; "!" refused
  } drivers[] = {
      {ChooseSqlServerDriverFrom("SQLOLEDB.1", {}), "", "Encrypt=yes;", "!"},
      {ChooseSqlServerDriverFrom("SQLNCLI10.1",
                                 {"SQL Server Native Client 10.0"}),
       "", "Encrypt=yes;", "!"},
      {ChooseSqlServerDriverFrom("SQLNCLI11.1",
                                 {"SQL Server Native Client 11.0"}),
       "", "Encrypt=yes;", "!"},
      {ChooseSqlServerDriverFrom("SQLOLEDB.1",
                                 {"ODBC Driver 13 for SQL Server"}),
       "", "Encrypt=yes;", "!"},
      {ChooseSqlServerDriverFrom("SQLOLEDB.1",
                                 {"ODBC Driver 17 for SQL Server"}),
       "", "Encrypt=yes;", "!"},
      {ChooseSqlServerDriverFrom("SQLOLEDB.1",
                                 {"ODBC Driver 18 for SQL Server"}),
       kUnencrypted18, "Encrypt=yes;", "Encrypt=strict;"},
      {ChooseSqlServerDriverFrom("SQLOLEDB.1",
                                 {"ODBC Driver 19 for SQL Server"}),
       kUnencrypted18, "Encrypt=yes;", "Encrypt=strict;"},
      {FreeTds(), "", "Encryption=require;", "!"},
  };
  // Every word is tried under both key names with every driver. Both names must lead to the same
  // result.
  for (const char* key : {"Use Encryption for Data", "Encrypt"}) {
    for (const auto& w : words) {
      // The encryption pair is placed before Data Source, yet the expected text still puts the
      // keys before Server. For example, Encrypt=Strict with Driver 18 must give "DRIVER={ODBC
      // Driver 18 for SQL Server};Encrypt=strict;Server=s".
      const std::string input =
          kServer + (w.value == "-" ? "" : key + ("=" + w.value) + ";") +
          "Data Source=s";
      for (const auto& d : drivers) {
        const std::string& keys = w.asked == kNone        ? d.none
                                  : w.asked == kMandatory ? d.mandatory
                                                          : d.strict;
        // FreeTDS's head carries its extra TDS_Version key. The other drivers only name themselves
        // in braces.
        const std::string head = d.driver.name == "FreeTDS"
                                     ? kTds
                                     : "DRIVER={" + d.driver.name + "};";
        OdbcConnectSpec spec;
        const Status s = TranslateConnectionString(input, d.driver, &spec);
        // A refusal's message names the word as trimmed by TrimAsciiSpace, together with the
        // driver name, and the spec's text must stay empty. For example, " strict" with the "SQL
        // Server" driver names "strict".
        if (keys == "!") {
          EXPECT_EQ(s.message(),
                    FillText(kEncryptionNotAvailable,
                             {{"şifreleme", TrimAsciiSpace(w.value)},
                              {"sürücü", d.driver.name}}))
              << "input: " << input << " driver: " << d.driver.name;
          EXPECT_EQ(spec.connection_string, "") << "input: " << input;
        } else {
          EXPECT_TRUE(s.ok())
              << "input: " << input << " driver: " << d.driver.name << "\n"
              << s.message();
          EXPECT_EQ(spec.connection_string, head + keys + "Server=s")
              << "input: " << input << " driver: " << d.driver.name;
        }
      }
    }
  }
}

// A '}' in a value that needs braces (a password): ODBC Driver 17 and later
// read "}}" inside braces as one '}'; Native Client and the "SQL Server"
// driver end the value at its first '}', FreeTDS at the first "};", and for
// them the value is refused before connecting rather than let its rest
// become keys.
TEST(ConnStrTest, ClosingBraceInABracedValue) {
  // Drivers grouped by how they read '}' inside braces. "SQL Server" is chosen from an empty list
  // and the others by their own name; the ASSERT checks that each choice gave the name asked for,
  // so reads_doubled_braces belongs to the intended driver.
  const std::vector<std::string> kDoubling = {"ODBC Driver 18 for SQL Server",
                                              "ODBC Driver 17 for SQL Server"};
  const std::vector<std::string> kFirstBraceEnds = {
      "ODBC Driver 13 for SQL Server", "SQL Server Native Client 11.0",
      "SQL Server Native Client 10.0", "SQL Native Client", "SQL Server"};
  std::vector<SqlServerDriver> drivers;
  for (const auto* names : {&kDoubling, &kFirstBraceEnds}) {
    for (const std::string& name : *names) {
      drivers.push_back(ChooseSqlServerDriverFrom(
          "SQLOLEDB.1", name == "SQL Server" ? std::vector<std::string>{}
                                             : std::vector<std::string>{name}));
      ASSERT_EQ(drivers.back().name, name);
    }
  }
  drivers.push_back(FreeTds());
  // A password that is quoted and then needs braces, expected per group. "" in the other column
  // means refused, which matches the "" that a refusal produces at the comparison below.
  struct Case {
    std::string password;  // as the settings quote it
    std::string doubled;   // PWD for Driver 17 and later
    std::string other;     // PWD for the others; "" refused
  } cases[] = {
      {"a}b", "PWD=a}b", "PWD=a}b"},  // no braces needed: as written
      {"\"a}b;c=d\"", "PWD={a}}b;c=d};", ""},
      {"\"a}b;Trusted_Connection=yes\"", "PWD={a}}b;Trusted_Connection=yes};",
       ""},
      {"\"{a}\"", "PWD={{a}}};", ""},
      {"\"}}\"", "PWD=}};", "PWD=}};"},
      {"\"x};Driver={evil\"", "PWD={x}};Driver={evil};", ""},
      {"\" a}\"", "PWD={ a}}};", ""},  // space at an edge
      {"\"a}b;\"", "PWD={a}}b;};", ""},
      {"\"a;b\"", "PWD={a;b};", "PWD={a;b};"},
  };
  // Each password goes to every driver, and reads_doubled_braces alone decides which column
  // applies. For example, "a}b;c=d" becomes "PWD={a}}b;c=d};" for Driver 17 and is refused for
  // FreeTDS.
  for (const Case& c : cases) {
    const std::string input =
        kServer + "Data Source=s;User ID=u;Password=" + c.password;
    for (const SqlServerDriver& driver : drivers) {
      const std::string& expected =
          driver.reads_doubled_braces ? c.doubled : c.other;
      OdbcConnectSpec odbc;
      const Status s = TranslateConnectionString(input, driver, &odbc);
      const std::string& text = odbc.connection_string;
      // PWD is the last key written, so the text from "PWD=" to the end is all that was sent for
      // it. A refusal compares as "".
      const std::string sent =
          s.ok() ? text.substr(text.find(";PWD=") + 1) : "";
      EXPECT_EQ(sent, expected)
          << "input: " << input << " driver: " << driver.name;
      // The refusal message names only the key PWD, never its value, and it must leave no
      // connection text behind.
      if (!s.ok()) {
        EXPECT_EQ(s.message(),
                  FillText(kConnectionValueBrace, {{"anahtar", "PWD"}}))
            << "input: " << input << " driver: " << driver.name;
        EXPECT_EQ(text, "");
      }
    }
  }
}

// The OLE DB providers' "Trust Server Certificate" (and the provider
// string's "TrustServerCertificate"), true, becomes TrustServerCertificate=yes
// for a driver that has that key, said once; false or absent keeps the
// driver's own rule; other keys of the kind are dropped.
TEST(ConnStrTest, TrustServerCertificateByDriver) {
  // Four drivers in turn: one that knows TrustServerCertificate and encrypts by default (18), two
  // older ones that know the key (17 and Native Client 10.0), and the "SQL Server" driver, which
  // lacks it.
  const SqlServerDriver driver18 = ChooseSqlServerDriverFrom(
      "SQLOLEDB.1", {"ODBC Driver 18 for SQL Server"});
  const SqlServerDriver driver17 = ChooseSqlServerDriverFrom(
      "SQLOLEDB.1", {"ODBC Driver 17 for SQL Server"});
  const SqlServerDriver native10 = ChooseSqlServerDriverFrom(
      "SQLNCLI10.1", {"SQL Server Native Client 10.0"});
  const SqlServerDriver builtin = ChooseSqlServerDriverFrom("SQLOLEDB.1", {});
  const std::string d18 = "DRIVER={ODBC Driver 18 for SQL Server};";
  const std::string d17 = "DRIVER={ODBC Driver 17 for SQL Server};";
  const std::string n10 = "DRIVER={SQL Server Native Client 10.0};";
  const std::string sql = "DRIVER={SQL Server};";
  // Asks for Mandatory encryption, so every driver that can serve it writes its encrypted keys.
  const std::string enc = "Use Encryption for Data=True;";
  struct Case {
    std::string settings;  // the pairs before Data Source=s
    SqlServerDriver driver;
    std::string expected;
  } cases[] = {
      // Asked to encrypt and to trust: the server's own certificate passes.
      {enc + "Trust Server Certificate=True;", driver18,
       d18 + "Encrypt=yes;TrustServerCertificate=yes;Server=s"},
      {enc + "Trust Server Certificate=True;", driver17,
       d17 + "Encrypt=yes;TrustServerCertificate=yes;Server=s"},
      {enc + "Trust Server Certificate=True;", native10,
       n10 + "Encrypt=yes;TrustServerCertificate=yes;Server=s"},
      {enc + "trust server certificate = yes;", driver18,
       d18 + "Encrypt=yes;TrustServerCertificate=yes;Server=s"},
      {enc + "TrustServerCertificate=yes;", driver18,
       d18 + "Encrypt=yes;TrustServerCertificate=yes;Server=s"},
      {"Encrypt=yes;TrustServerCertificate=true;", driver17,
       d17 + "Encrypt=yes;TrustServerCertificate=yes;Server=s"},
      {"Use Encryption for Data=Strict;Trust Server Certificate=True;",
       driver18, d18 + "Encrypt=strict;TrustServerCertificate=yes;Server=s"},
      {"Use Encryption for Data=Mandatory;Trust Server Certificate=True;",
       driver17, d17 + "Encrypt=yes;TrustServerCertificate=yes;Server=s"},
      // The "SQL Server" driver and FreeTDS have no such key.
      {enc + "Trust Server Certificate=True;", builtin,
       sql + "Encrypt=yes;Server=s"},
      {enc + "Trust Server Certificate=True;", FreeTds(),
       kTds + "Encryption=require;Server=s"},
      // Not asked to encrypt: Driver 18 trusts as before, once; the older
      // drivers do not encrypt, and are told to trust what the server
      // encrypts with by itself.
      {"Trust Server Certificate=True;", driver18,
       d18 + "Encrypt=no;TrustServerCertificate=yes;Server=s"},
      {"Trust Server Certificate=True;", driver17,
       d17 + "TrustServerCertificate=yes;Server=s"},
      // False, absent or no truth value: today's rule.
      {enc + "Trust Server Certificate=False;", driver18,
       d18 + "Encrypt=yes;Server=s"},
      {enc + "Trust Server Certificate=SSPI;", driver18,
       d18 + "Encrypt=yes;Server=s"},
      {enc, driver18, d18 + "Encrypt=yes;Server=s"},
      {enc, native10, n10 + "Encrypt=yes;Server=s"},
      {"Trust Server Certificate=False;", driver18,
       d18 + "Encrypt=no;TrustServerCertificate=yes;Server=s"},
      // The last of several wins, as elsewhere.
      {enc + "Trust Server Certificate=True;TrustServerCertificate=no;",
       driver18, d18 + "Encrypt=yes;Server=s"},
      // Other unknown keys are still dropped.
      {enc + "Trust Server Certificate=True;Column Encryption Setting=Enabled;"
             "HostNameInCertificate=x;Application Name=POS;",
       driver18, d18 + "Encrypt=yes;TrustServerCertificate=yes;Server=s"},
  };
  // The settings come before Data Source=s, so the encryption and trust keys must appear ahead of
  // Server. No case here may be refused.
  for (const Case& c : cases) {
    const std::string input = kServer + c.settings + "Data Source=s";
    OdbcConnectSpec spec;
    const Status s = TranslateConnectionString(input, c.driver, &spec);
    EXPECT_TRUE(s.ok()) << "input: " << input << "\n" << s.message();
    EXPECT_EQ(spec.connection_string, c.expected)
        << "input: " << input << " driver: " << c.driver.name;
  }
}

// A Driver or DSN key means the string is ODBC already. Provider is dropped, the driver name is
// written in braces, and the other pairs keep their order. For SQLite, StepAPI=1, NoCreat=1 and
// Timeout=5000 are added at the end only when missing, matched without case: given stepapi=0 and
// Timeout=2000 are kept and not repeated. A braced value such as PWD={a}}b} is unbraced to "a}b"
// and written plain, since it needs no braces.
TEST(ConnStrTest, PassesOdbcStringsThrough) {
  struct Case {
    std::string input;
    std::string expected;
    bool is_sqlite;
    std::string database;
  } cases[] = {
      {kServer + "Driver=SQLite3;Database=/srv/pos/pos.db",
       "DRIVER={SQLite3};Database=/srv/pos/pos.db;StepAPI=1;NoCreat=1;"
       "Timeout=5000",
       true, "/srv/pos/pos.db"},
      {"Driver={SQLite3};Database=/srv/pos data/pos.db",
       "DRIVER={SQLite3};Database=/srv/pos data/pos.db;StepAPI=1;NoCreat=1;"
       "Timeout=5000",
       true, "/srv/pos data/pos.db"},
      {kServer + "Driver=/opt/odbc/libsqlite3odbc.so;"
                 "DATABASE='/srv/it''s.db';stepapi=0;nocreat=0",
       "DRIVER={/opt/odbc/libsqlite3odbc.so};"
       "DATABASE=/srv/it's.db;stepapi=0;nocreat=0;Timeout=5000",
       true, "/srv/it's.db"},
      {kServer + "Driver=SQLite3;Database={/srv/pos/pos.db};Timeout=2000",
       "DRIVER={SQLite3};Database=/srv/pos/pos.db;Timeout=2000;StepAPI=1;"
       "NoCreat=1",
       true, "/srv/pos/pos.db"},
      {kServer + "DSN=posdsn;UID=u;PWD=\"a;b\"", "DSN=posdsn;UID=u;PWD={a;b};",
       false, ""},
      {kServer + "Driver=FreeTDS;Server=x;Port=1433;TDS_Version=7.4;"
                 "Connect Timeout=3",
       "DRIVER={FreeTDS};Server=x;Port=1433;TDS_Version=7.4;"
       "Connect Timeout=3",
       false, ""},
      {"Driver={ODBC Driver 17 for SQL Server};Server=x;PWD={a}}b}",
       "DRIVER={ODBC Driver 17 for SQL Server};Server=x;PWD=a}b", false, ""},
      {"Driver=FreeTDS;Server=x;PWD=\"x;Driver=evil\"",
       "DRIVER={FreeTDS};Server=x;PWD={x;Driver=evil};", false, ""},
  };
  // The given "Connect Timeout=3" on the FreeTDS string does not change the login timeout, which
  // stays at 15 for every passed-through string. sqlite_database must be empty for strings that
  // are not SQLite.
  for (const Case& c : cases) {
    OdbcConnectSpec odbc;
    const Status s = TranslateConnectionString(c.input, FreeTds(), &odbc);
    ASSERT_TRUE(s.ok()) << s.message() << "\ninput: " << c.input;
    EXPECT_EQ(odbc.connection_string, c.expected) << "input: " << c.input;
    EXPECT_EQ(odbc.is_sqlite, c.is_sqlite) << "input: " << c.input;
    EXPECT_EQ(odbc.sqlite_database, c.database) << "input: " << c.input;
    EXPECT_EQ(odbc.login_timeout_seconds, 15) << "input: " << c.input;
  }
}

TEST(ConnStrTest, RefusesWhatItCannotServeWithoutShowingTheString) {
  // Each input places the word "secret" where a password, path or key would be, so its absence
  // from the message shows the string is not echoed. The "s" suffix keeps the embedded NUL, which
  // a plain char literal would cut the value at.
  const std::string cases[] = {
      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\secret.mdb;Jet "
      "OLEDB:Database Password=secret",
      "Provider=MSOLAP;Data Source=secret",
      "Data Source=srv;User ID=u;Password=secret",
      "Provider=;Data Source=srv;User ID=u;Password=secret",
      kServer + "Data Source=srv;User ID=u;Password=\"secret",
      kServer + "Data Source=srv;User ID=u;Password=\"a\"secret",
      kServer + "Data Source=srv;User ID=u;secret",
      kServer + "Data Source=srv;=secret",
      // Needs braces and holds '}': FreeTDS would end the value early.
      kServer + "Data Source=srv;User ID=u;Password=\"x};Driver={secret\"",
      kServer + "Data Source=srv;User ID=u;Password=\"{secret}\"",
      kServer + "Data Source=srv;User ID=u;Password=\"secret\0x\""s,
      // SQLite: no Database, or a value its driver would split.
      kServer + "Driver=SQLite3;Password=secret",
      kServer + "Driver=SQLite3;Database=\"/srv/secret;x.db\"",
      kServer + "Driver=SQLite3;Database=\"{/srv/secret.db\"",
      kServer + "DSN=x;PWD=\"{secret};Driver=evil\"",
      kServer + "DSN=x;P{W}D=secret",
  };
  // Every input must fail with a non-empty message and leave connection_string empty.
  for (const std::string& input : cases) {
    OdbcConnectSpec odbc;
    const Status s = TranslateConnectionString(input, FreeTds(), &odbc);
    EXPECT_FALSE(s.ok()) << "input: " << input;
    EXPECT_FALSE(s.message().empty()) << "input: " << input;
    EXPECT_EQ(s.message().find("secret"), std::string::npos)
        << s.message() << "\ninput: " << input;
    EXPECT_EQ(odbc.connection_string, "") << "input: " << input;
  }
}

// An unknown provider is named in the message, cut short and without the
// control characters that would drive a terminal.
TEST(ConnStrTest, UnknownProviderIsShownShortAndClean) {
  // The message shows the provider with each ESC byte turned into a space. A provider of 1 MiB is
  // cut to 59 bytes followed by an ellipsis.
  struct Case {
    std::string provider;
    std::string shown;
  } cases[] = {
      {"MSOLAP", "MSOLAP"},
      {"Jet\x1b[2J\x1b[31m", "Jet [2J [31m"},
      {std::string(1 << 20, 'P'), std::string(59, 'P') + "\u2026"},
  };
  for (const Case& c : cases) {
    OdbcConnectSpec odbc;
    const Status s = TranslateConnectionString(
        "Provider=" + c.provider + ";Data Source=srv", FreeTds(), &odbc);
    EXPECT_EQ(s.message(),
              FillText(kOleDbProviderNotSupported, {{"sağlayıcı", c.shown}}))
        << "provider of " << c.provider.size() << " bytes";
  }
}

// The driver manager would abort the process on a driver name of a
// thousand bytes or more.
TEST(ConnStrTest, OverlongDriverNameIsRefused) {
  // A 255-byte driver name in braces is accepted, but a 1 MiB one is refused. The name shown in
  // the message follows the provider's rule: the ESC becomes a space, and " [31m" (5 bytes) plus
  // 54 'D' makes 59 bytes before the ellipsis.
  OdbcConnectSpec odbc;
  EXPECT_TRUE(
      TranslateConnectionString(
          "Driver={" + std::string(255, 'D') + "};Server=x", FreeTds(), &odbc)
          .ok());
  const Status s = TranslateConnectionString(
      "Driver={\x1b[31m" + std::string(1 << 20, 'D') + "};Server=x", FreeTds(),
      &odbc);
  EXPECT_EQ(s.message(),
            FillText(kDriverNameTooLong,
                     {{"ad", " [31m" + std::string(54, 'D') + "\u2026"}}));
  EXPECT_EQ(odbc.connection_string, "");
}

// What a connection tries, as a refusal's message names it: the server
// split into host, instance and port, the login, the database, the file.
TEST(ConnStrTest, TargetNamesWhatIsTried) {
  // Server text is split at '\' and ',' and each part is trimmed, so "KASA\POS , 1500 " gives
  // KASA, POS and 1500. Integrated security clears the user, as kLocal and the "(local)" case
  // show. A DSN counts as a SQL Server target, with its name as the server. An SQLite string
  // leaves the target empty with sql_server false.
  struct {
    std::string input;
    bool sql_server;
    const char* server;
    const char* instance;
    const char* port;
    bool integrated;
    const char* user;
    const char* database;
    const char* attach_file;
    int timeout;
  } cases[] = {
      {kLocal, true, "localhost", "", "", true, "", "",
       "C:\\LumPOS-Restaurant\\LumData\\Lum POS.mdf", 15},
      {kServer + "Data Source=127.0.0.1,1433;Initial Catalog=POS Şube;"
                 "User ID=kasa;Password=gizli;Connect Timeout=4",
       true, "127.0.0.1", "", "1433", false, "kasa", "POS Şube", "", 4},
      {kServer + "Data Source=(local)\\SQLEXPRESS;Integrated Security=SSPI;"
                 "User ID=kasa",
       true, "localhost", "SQLEXPRESS", "", true, "", "", "", 15},
      {kServer + "Server=KASA\\POS , 1500 ;UID=kasa;PWD=x", true, "KASA", "POS",
       "1500", false, "kasa", "", "", 15},
      {"Driver={ODBC Driver 18 for SQL Server};Server=KASA,1433;"
       "Database=POS;UID=kasa;PWD=x",
       true, "KASA", "", "1433", false, "kasa", "POS", "", 15},
      {"DSN=pos;Trusted_Connection=yes", true, "pos", "", "", true, "", "", "",
       15},
      {"Driver=SQLite3;Database=/tmp/pos.db", false, "", "", "", false, "", "",
       "", 15},
  };
  // Each field is compared on its own so that a failure names the exact part of the target that
  // differs. The timeout must match the one the translation chose, 4 where Connect Timeout=4 is
  // given.
  for (const auto& c : cases) {
    OdbcConnectSpec odbc;
    const Status s = TranslateConnectionString(c.input, FreeTds(), &odbc);
    ASSERT_TRUE(s.ok()) << s.message() << "\ninput: " << c.input;
    const ConnectTarget& t = odbc.target;
    EXPECT_EQ(t.sql_server, c.sql_server) << "input: " << c.input;
    EXPECT_EQ(t.server, c.server) << "input: " << c.input;
    EXPECT_EQ(t.instance, c.instance) << "input: " << c.input;
    EXPECT_EQ(t.port, c.port) << "input: " << c.input;
    EXPECT_EQ(t.integrated, c.integrated) << "input: " << c.input;
    EXPECT_EQ(t.user, c.user) << "input: " << c.input;
    EXPECT_EQ(t.database, c.database) << "input: " << c.input;
    EXPECT_EQ(t.attach_file, c.attach_file) << "input: " << c.input;
    EXPECT_EQ(t.login_timeout_seconds, c.timeout) << "input: " << c.input;
  }
}

}  // namespace
}  // namespace terazi
