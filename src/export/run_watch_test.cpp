/*
 * Checks the run watch's texts against fixed expected strings: WaitRanOutMessage for each kind of
 * wait, ProgressText for several server names, and ConnectionWaitsOf for connection strings of
 * several forms. Each test walks a table of cases and prints the case's inputs when one does not
 * match. No thread, window or database is touched, only the functions that build text and read
 * connection strings.
 */
#include "export/run_watch.h"

#include <gtest/gtest.h>

#include <string>

#include "posdb/connstr.h"
#include "texts/texts.h"

namespace terazi {
namespace {

// A login case keeps connect_failed as its headline and drops the note even when one is given,
// while query and rows cases start with kQueryFailedMessage and add the note only when it is not
// empty.
TEST(RunWatchTest, WaitRanOutMessage) {
  const std::string note = "Ayar dosyası C:\\x: yok. Yerel veritabanı denendi.";
  // Local mode's headline of a failed connection names the settings file.
  const std::string local = "Ayar dosyası C:\\x yok; ... bağlanılamadı.";
  struct Case {
    WaitKind kind;
    int seconds;
    std::string connect_failed;
    std::string note;
    std::string text;
  } cases[] = {
      {WaitKind::kLogin, 15, kConnectFailedMessage, "",
       std::string(kConnectFailedMessage) +
           "\nSunucu 15 saniye içinde oturum açmadı (bağlanma süresi "
           "doldu)."},
      {WaitKind::kLogin, 2, local, note,
       local + "\nSunucu 2 saniye içinde oturum açmadı (bağlanma süresi "
               "doldu)."},
      {WaitKind::kQuery, 30, kConnectFailedMessage, "",
       std::string(kQueryFailedMessage) +
           "\nSunucu ürün listesi sorgusuna 30 saniye içinde yanıt vermedi "
           "(sorgu süresi doldu)."},
      {WaitKind::kRows, 30, local, note,
       std::string(kQueryFailedMessage) + "\n" + note +
           "\nSunucu ürün satırlarını gönderirken 30 saniyedir yanıt "
           "vermiyor (sorgu süresi doldu)."},
  };
  // The kind is printed as an int because an enum class has no stream operator of its own.
  for (const Case& c : cases) {
    EXPECT_EQ(WaitRanOutMessage(c.kind, c.seconds, c.connect_failed, c.note),
              c.text)
        << static_cast<int>(c.kind) << " " << c.seconds << " "
        << c.connect_failed << " " << c.note;
  }
}

TEST(RunWatchTest, ProgressText) {
  struct Case {
    std::string server;
    std::string text;
  } cases[] = {
      {"", "Terazi aktarımı sürüyor…"},
      {"sunucu\\SQLEXPRESS",
       "Terazi aktarımı sürüyor…\nSunucu: sunucu\\SQLEXPRESS"},
      // A name from the settings file is cut and cleaned like every value
      // shown: no line of its own inside it.
      {"a\nb", "Terazi aktarımı sürüyor…\nSunucu: a b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressText(c.server), c.text) << c.server;
  }
  // The name goes through TextForMessage with a limit of kShownServerChars, so 500 characters must
  // come out much shorter; 150 bytes leaves room for the fixed words.
  EXPECT_LT(ProgressText(std::string(500, 'x')).size(), 150u);
}

// The server the sign names and the login's limit the watchdog keeps, from
// the mode's connection string.
TEST(RunWatchTest, ConnectionWaitsOf) {
  // These cases expect a limit of 15 wherever no Connect Timeout is taken, expect "(local)" and
  // "." to read as localhost, and expect an empty server for an unclosed quote.
  const std::string server = "Provider=SQLOLEDB.1; ";
  struct Case {
    std::string oledb;
    std::string server;
    int seconds;
  } cases[] = {
      {server + "Data Source=POS\\SQLEXPRESS;Connect Timeout=5",
       "POS\\SQLEXPRESS", 5},
      {server + "Server=10.0.0.5,1433", "10.0.0.5,1433", 15},
      {server + "Data Source=(local);Timeout=0", "localhost", 15},
      {server + "Data Source=.\\SQLEXPRESS", "localhost\\SQLEXPRESS", 15},
      {server + "Initial Catalog=x", "localhost", 15},
      {"Driver=SQLite3;Database=/srv/pos.db", "/srv/pos.db", 15},
      {"Driver={SQL Server};Server=s;Connect Timeout=5", "s", 15},
      {"DSN=pos", "pos", 15},
      {server + "Data Source=\"unclosed", "", 15},
  };
  for (const Case& c : cases) {
    const ConnectionWaits waits = ConnectionWaitsOf(c.oledb);
    EXPECT_EQ(waits.server, c.server) << c.oledb;
    EXPECT_EQ(waits.login_timeout_seconds, c.seconds) << c.oledb;
  }
}

}  // namespace
}  // namespace terazi
