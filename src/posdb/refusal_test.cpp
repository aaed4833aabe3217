/*
 * Tests the Turkish refusal line with diagnostic records copied from FreeTDS and Microsoft
 * drivers, run against three targets: an SQL login with a port, the local mode's Windows login
 * with a database file to attach, and a named instance. The main test is a table of cases, each
 * giving the records, the target, the step and the line RefusalLine must return. Every case passes
 * the same Windows user, so the expected texts are fixed. A second test checks that long or
 * unclean settings are cut and cleaned. A third checks that ExplainRefusal puts the line before
 * the driver's message and leaves other statuses as they are.
 */
#include "posdb/refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "posdb/connstr.h"
#include "texts/texts.h"

namespace terazi {
namespace {

// The records as a failure's message would show them.
std::string Describe(const std::vector<DiagnosticRecord>& records) {
  std::string text;
  for (const DiagnosticRecord& r : records) {
    // Each record goes on its own indented line, such as "\n  42000 18456 [FreeTDS]...", so a
    // failing case shows exactly what it was given.
    text += "\n  " + r.state + " " + std::to_string(r.native) + " " + r.text;
  }
  return text;
}

// The port makes ShownServer add the port text, so lines for this target begin with kAtPort. The
// non-empty database selects the named-database line for 4060, and the 15 is the number the
// login-timeout line shows.
ConnectTarget SqlLogin() {
  ConnectTarget target;
  target.sql_server = true;
  target.server = "KASA";
  target.port = "1433";
  target.user = "kasa";
  target.database = "POS Şube";
  target.login_timeout_seconds = 15;
  return target;
}

// The local mode's target: this PC's server, the Windows user, the file.
ConnectTarget LocalMode() {
  // There is no port, so the server shows as plain "localhost". Integrated security makes a failed
  // login name windows_user, and attach_file is the path the attach line shows.
  ConnectTarget target;
  target.sql_server = true;
  target.server = "localhost";
  target.integrated = true;
  target.attach_file = "C:\\LumPOS-Restaurant\\LumData\\Lum POS.mdf";
  target.login_timeout_seconds = 15;
  return target;
}

// The instance is shown after a backslash, as "KASA\SQLEXPRESS". The port is cleared so no port
// text follows, and the timeout of 7 tells this target's login-timeout line apart from SqlLogin's
// 15.
ConnectTarget NamedInstance() {
  ConnectTarget target = SqlLogin();
  target.server = "KASA";
  target.instance = "SQLEXPRESS";
  target.port.clear();
  target.login_timeout_seconds = 7;
  return target;
}

// This is the windows_user given to RefusalLine. It appears only in the integrated-login and
// untrusted-domain lines.
const char kUser[] = "KASA-PC\\Kasiyer";
// This is ShownServer's text for SqlLogin, which is KASA with port 1433.
const char kAtPort[] = "SQL Server KASA (bağlantı noktası 1433)";

// FreeTDS's and Microsoft's drivers' records as they come.
const DiagnosticRecord kTdsLogin = {
    "42000", 18456, "[FreeTDS][SQL Server]Login failed for user 'kasa'."};
const DiagnosticRecord kTdsNoDatabase = {
    "42000", 4060,
    "[FreeTDS][SQL Server]Cannot open database \"POS\" requested by the "
    "login. The login failed."};
// The state is 08001 but the native number is 0, which IsUnreachable does not accept. On its own
// this record therefore names nothing, as the closing-record case expects.
const DiagnosticRecord kTdsUnableToConnect = {
    "08001", 0, "[FreeTDS][SQL Server]Unable to connect to data source"};
const DiagnosticRecord kTdsUnreachable = {
    "08S01", 20009,
    "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable "
    "or does not exist"};
const DiagnosticRecord kTdsTimeout = {"HYT00", 0,
                                      "[FreeTDS][SQL Server]Timeout expired"};
// HY008 matches none of the tests. At the query step, the timeout line comes from kTdsTimeout
// beside it.
const DiagnosticRecord kTdsCancelled = {
    "HY008", 0, "[FreeTDS][SQL Server]Operation was cancelled"};
// State 01000 names no failure, so only the native 20017 (kFreeTdsLinkLost) makes this record a
// lost link.
const DiagnosticRecord kTdsEof = {
    "01000", 20017, "[FreeTDS][SQL Server]Unexpected EOF from the server"};
const DiagnosticRecord kMsLoginTimeout = {
    "HYT00", 0,
    "[Microsoft][ODBC Driver 17 for SQL Server]Login timeout "
    "expired"};
// Native 258 is kWaitTimeout, which IsUnreachable excludes. The slow-login case therefore falls
// through to the timeout line instead of the unreachable one.
const DiagnosticRecord kMsTcpTimeout = {
    "08001", 258,
    "[Microsoft][ODBC Driver 17 for SQL Server]TCP Provider: Timeout error "
    "[258]."};
const DiagnosticRecord kMsNoSuchHost = {
    "08001", 11001,
    "[Microsoft][ODBC Driver 17 for SQL Server]TCP Provider: No such host is "
    "known."};
// -1 is a non-zero native number, so with 08001 this record counts as unreachable.
const DiagnosticRecord kMsNoInstance = {
    "08001", -1,
    "[Microsoft][ODBC Driver 17 for SQL Server]SQL Server Network "
    "Interfaces: Error Locating Server/Instance Specified [xFFFFFFFF]."};
// Any non-zero number counts with 08001, including this older driver's 17.
const DiagnosticRecord kOldDriverNoServer = {
    "08001", 17,
    "[Microsoft][ODBC SQL Server Driver][DBNETLIB]SQL Server does not exist "
    "or access denied."};
// This native is in kCertificateRefused. The certificate test runs before IsUnreachable, so this
// record does not count as an ordinary 08001 network error.
const DiagnosticRecord kMsUntrustedRoot = {
    "08001", -2146893019,
    "[Microsoft][ODBC Driver 18 for SQL Server]SSL Provider: The certificate "
    "chain was issued by an authority that is not trusted."};
const DiagnosticRecord kMsClientUnable = {
    "08001", -2146893019,
    "[Microsoft][ODBC Driver 18 for SQL Server]Client unable to establish "
    "connection"};
// Native 1 is not in kCertificateRefused. Only the word "certificate" in the text, found after
// lowering it, keeps this record from reading as unreachable.
const DiagnosticRecord kMsLinuxVerifyFailed = {
    "08001", 1,
    "[Microsoft][ODBC Driver 18 for SQL Server]SSL Provider: "
    "[error:0A000086:SSL routines::certificate verify failed:self-signed "
    "certificate]"};
// At the query step, IsLinkLost accepts this record by its 08S01 state alone, whatever the number
// 10054.
const DiagnosticRecord kMsLinkLost = {
    "08S01", 10054,
    "[Microsoft][ODBC Driver 17 for SQL Server]TCP Provider: An existing "
    "connection was forcibly closed by the remote host."};
const DiagnosticRecord kUntrustedDomain = {
    "28000", 18452,
    "[Microsoft][ODBC Driver 17 for SQL Server][SQL Server]Login failed. The "
    "login is from an untrusted domain and cannot be used with Integrated "
    "authentication."};
// 1205 is checked before the connect/query split, so this line does not depend on the step.
const DiagnosticRecord kDeadlock = {
    "40001", 1205,
    "[FreeTDS][SQL Server]Transaction (Process ID 53) was deadlocked on lock "
    "resources with another process and has been chosen as the deadlock "
    "victim. Rerun the transaction."};
const DiagnosticRecord kAttachCannotOpen = {
    "42000", 5120,
    "[Microsoft][SQL Server Native Client 10.0][SQL Server]Unable to open "
    "the physical file \"C:\\LumPOS-Restaurant\\LumData\\Lum POS.mdf\". "
    "Operating system error 5: \"5(Access is denied.)\"."};
const DiagnosticRecord kAttachFailed = {
    "42000", 1832,
    "[Microsoft][SQL Server Native Client 10.0][SQL Server]Could not attach "
    "file 'C:\\LumPOS-Restaurant\\LumData\\Lum POS.mdf' as database "
    "'Lum POS'."};
// Native 102 is in none of the known lists, so RefusalLine returns "" and only the driver's words
// remain.
const DiagnosticRecord kSyntax = {
    "42000", 102, "[FreeTDS][SQL Server]Incorrect syntax near 'x'."};

// An empty `line` means that RefusalLine must recognise nothing.
struct Case {
  const char* what;
  std::vector<DiagnosticRecord> records;
  ConnectTarget target;
  FailureStep step;
  std::string line;
};

TEST(RefusalTest, NamesTheRefusalAndWhatWasTried) {
  const std::string kLoginWrong =
      std::string(kAtPort) +
      " girişi reddetti: kullanıcı adı \"kasa\" ya da parolası yanlış.";
  const std::string kNoDatabase =
      std::string(kAtPort) +
      " \"POS Şube\" veritabanını açamadı: yok ya da bu girişin izni yok.";
  const std::string kUnreachable =
      std::string(kAtPort) + " bulunamadı ya da bağlantıyı reddetti.";
  const std::string kCertificate =
      std::string(kAtPort) +
      " sertifikasına güvenilmedi: sertifikayı ya da kök sertifikasını bu "
      "bilgisayara kurun ya da bağlantı metnine \"Trust Server "
      "Certificate=True\" ekleyin.";
  // The 15 comes from SqlLogin's login_timeout_seconds.
  const std::string kLoginTimeout =
      std::string(kAtPort) + " girişe 15 saniyede yanıt vermedi.";
  // The 30 must equal kQueryTimeoutSeconds, which RefusalLine puts in this line.
  const std::string kQueryTimeout =
      std::string(kAtPort) +
      " ürün sorgusuna 30 saniyede yanıt vermedi (tablolar kilitli "
      "olabilir).";
  const std::string kLinkLost =
      std::string(kAtPort) + " ile bağlantı ürünler okunurken koptu.";
  const std::string kDeadlockLine =
      "SQL Server ürün sorgusunu kilitlenme (deadlock) yüzünden durdurdu: "
      "aktarımı yeniden çalıştırın.";
  const auto kConnect = FailureStep::kConnect;
  const auto kQuery = FailureStep::kQuery;
  // With the database cleared, the same 4060 record gives the default-database line instead of
  // naming a database.
  ConnectTarget default_database = SqlLogin();
  default_database.database.clear();
  // This target's record is a failed login, which would otherwise give a line. The expected ""
  // therefore depends on sql_server being false in this target.
  ConnectTarget sqlite;
  sqlite.server = "KASA";
  // Several cases carry two refusals to fix which one wins. For example, {kMsNoSuchHost,
  // kMsLoginTimeout} gives the unreachable line because IsUnreachable is tried before IsTimeout.
  // The database and login pair gives kNoDatabase in either order, because 4060 is looked for
  // across all records before 18456.
  const std::vector<Case> cases = {
      // Logins.
      {"SQL login refused",
       {kTdsLogin, kTdsUnableToConnect},
       SqlLogin(),
       kConnect,
       kLoginWrong},
      {"Windows login refused",
       {kTdsLogin, kTdsUnableToConnect},
       LocalMode(),
       kConnect,
       "SQL Server localhost girişi reddetti: Windows kullanıcısı "
       "\"KASA-PC\\Kasiyer\" için bu sunucuda giriş (login) yok."},
      // SQL Server sends 4060 and then 18456; FreeTDS may list them the
      // other way round. The database decides either way.
      {"database, then login",
       {kTdsNoDatabase, kTdsLogin, kTdsUnableToConnect},
       SqlLogin(),
       kConnect,
       kNoDatabase},
      {"login, then database",
       {kTdsLogin, kTdsNoDatabase, kTdsUnableToConnect},
       SqlLogin(),
       kConnect,
       kNoDatabase},
      {"the login's default database",
       {kTdsNoDatabase, kTdsLogin},
       default_database,
       kConnect,
       std::string(kAtPort) + " girişin varsayılan veritabanını açamadı."},
      {"untrusted domain",
       {kUntrustedDomain},
       LocalMode(),
       kConnect,
       "SQL Server localhost Windows girişine (\"KASA-PC\\Kasiyer\") "
       "güvenmedi (güvenilmeyen etki alanı)."},
      // The server.
      {"closed port (FreeTDS)",
       {kTdsUnreachable, kTdsUnableToConnect},
       SqlLogin(),
       kConnect,
       kUnreachable},
      {"no such host, and the login's wait",
       {kMsNoSuchHost, kMsLoginTimeout},
       SqlLogin(),
       kConnect,
       kUnreachable},
      {"instance not found",
       {kMsNoInstance, kMsLoginTimeout},
       NamedInstance(),
       kConnect,
       "SQL Server KASA\\SQLEXPRESS bulunamadı ya da bağlantıyı reddetti."},
      {"the old driver's no server",
       {kOldDriverNoServer},
       SqlLogin(),
       kConnect,
       kUnreachable},
      {"local server not there",
       {kTdsUnreachable, kTdsUnableToConnect},
       LocalMode(),
       kConnect,
       "SQL Server localhost bulunamadı ya da bağlantıyı reddetti."},
      // The database file of local mode.
      {"file cannot be opened",
       {kAttachCannotOpen, kAttachFailed},
       LocalMode(),
       kConnect,
       "Veritabanı dosyası C:\\LumPOS-Restaurant\\LumData\\Lum POS.mdf SQL "
       "Server localhost sunucusuna eklenemedi (attach)."},
      {"attach refused, then the login",
       {kAttachFailed, kTdsLogin},
       LocalMode(),
       kConnect,
       "Veritabanı dosyası C:\\LumPOS-Restaurant\\LumData\\Lum POS.mdf SQL "
       "Server localhost sunucusuna eklenemedi (attach)."},
      // The certificate, before the network error it comes as.
      {"certificate chain (Windows)",
       {kMsUntrustedRoot, kMsClientUnable},
       SqlLogin(),
       kConnect,
       kCertificate},
      {"certificate verify failed (Linux)",
       {kMsLinuxVerifyFailed},
       SqlLogin(),
       kConnect,
       kCertificate},
      // Waits.
      {"silent server (FreeTDS)",
       {kTdsTimeout, kTdsUnableToConnect},
       SqlLogin(),
       kConnect,
       kLoginTimeout},
      {"slow login (Microsoft)",
       {kMsLoginTimeout, kMsTcpTimeout},
       NamedInstance(),
       kConnect,
       "SQL Server KASA\\SQLEXPRESS girişe 7 saniyede yanıt vermedi."},
      {"query timeout",
       {kTdsTimeout, kTdsCancelled},
       SqlLogin(),
       kQuery,
       kQueryTimeout},
      // The link, mid-rows.
      {"server ends the link (FreeTDS)",
       {kTdsEof},
       SqlLogin(),
       kQuery,
       kLinkLost},
      {"link reset (Microsoft)", {kMsLinkLost}, SqlLogin(), kQuery, kLinkLost},
      {"deadlock victim", {kDeadlock}, SqlLogin(), kQuery, kDeadlockLine},
      // Nothing known: the driver's words alone.
      {"a syntax error", {kSyntax}, SqlLogin(), kQuery, ""},
      {"FreeTDS's closing record alone",
       {kTdsUnableToConnect},
       SqlLogin(),
       kConnect,
       ""},
      {"no records", {}, SqlLogin(), kConnect, ""},
      {"not SQL Server", {kTdsLogin}, sqlite, kConnect, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RefusalLine(c.records, c.target, c.step, kUser), c.line)
        << c.what << " ("
        << (c.step == FailureStep::kConnect ? "connect" : "query")
        << "):" << Describe(c.records);
  }
}

TEST(RefusalTest, ShowsNoPasswordAndCutsLongValues) {
  // The target never holds a password; a long or unclean value from the
  // settings is cut and cleaned like every shown value.
  ConnectTarget target = SqlLogin();
  // There are 200 characters of user name followed by a terminal escape sequence. The SQL login's
  // refusal line shows target.user, so both reach the shown text.
  target.user = std::string(200, 'u') + "\x1b[2J";
  // A newline inside the server name must not split the one line.
  target.server = "pos\nsunucu";
  const std::string line =
      RefusalLine({kTdsLogin}, target, FailureStep::kConnect, kUser);
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  // TextForMessage cuts a value to 60 characters with "…" as the last, leaving 59 of the user's
  // characters.
  EXPECT_NE(line.find(std::string(59, 'u') + "…"), std::string::npos) << line;
  // This also proves that nothing of the name beyond the cut appears.
  EXPECT_EQ(line.find(std::string(60, 'u')), std::string::npos) << line;
}

TEST(RefusalTest, ExplainPutsTheLineBeforeTheDriversWords) {
  const Status driver =
      Status::Error(
          "Sürücü: [FreeTDS][SQL Server]Login failed for user "
          "'kasa'. (SQLSTATE 42000, native 18456)")
          .WithDiagnostics({kTdsLogin});
  // ExplainRefusal reads the current user's name, but an SQL login's line does not show it. The
  // expected text therefore does not depend on who runs the test.
  const Status explained =
      ExplainRefusal(driver, SqlLogin(), FailureStep::kConnect);
  EXPECT_FALSE(explained.ok());
  EXPECT_EQ(explained.message(),
            std::string(kAtPort) +
                " girişi reddetti: kullanıcı adı \"kasa\" ya da parolası "
                "yanlış.\n" +
                driver.message());
  // The diagnostics are carried over to the new status unchanged.
  EXPECT_EQ(explained.diagnostics().size(), 1u);

  // A failure the program finds itself, an unknown refusal and a success
  // pass unchanged.
  const Status own = Status::Error(kQueryNotOpen);
  EXPECT_EQ(ExplainRefusal(own, SqlLogin(), FailureStep::kQuery).message(),
            own.message());
  const Status unknown = Status::Error("Sürücü: x").WithDiagnostics({kSyntax});
  EXPECT_EQ(ExplainRefusal(unknown, SqlLogin(), FailureStep::kQuery).message(),
            unknown.message());
  // A default Status is ok and comes back as it was.
  EXPECT_TRUE(ExplainRefusal(Status(), SqlLogin(), FailureStep::kQuery).ok());
}

}  // namespace
}  // namespace terazi
