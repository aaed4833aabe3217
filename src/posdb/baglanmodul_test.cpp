#include "posdb/baglanmodul.h"

#include <gtest/gtest.h>

#include <string>

namespace terazi {
namespace {

TEST(BaglanmodulTest, ModeRuleCountsCharactersNotBytes) {
  struct Case {
    const char* found;
    int mode;
    const char* server;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"a", 0, ""},
      {"ab", 0, ""},
      {"ŞĞ", 0, ""},                 // 2 characters in 4 bytes
      {"\xF0\x9F\x8D\x95x", 0, ""},  // a character beyond U+FFFF counts once
      {"abc", 1, "abc"},
      {"   ", 1, "   "},  // nothing is trimmed
      {"Data Source=pos;Password=a&b", 1, "Data Source=pos;Password=a&b"},
      {"\n x\n", 1, "\n x\n"},
  };
  for (const Case& c : cases) {
    ConnectionState state;
    state.serverConnectionString = "left over";
    state.posConnectionString = c.found;
    ApplyModeRule(&state);
    EXPECT_EQ(state.connectionMode, c.mode) << "found \"" << c.found << "\"";
    EXPECT_EQ(state.serverConnectionString, c.server)
        << "found \"" << c.found << "\"";
    EXPECT_EQ(state.posConnectionString, c.found);
  }
}

TEST(BaglanmodulTest, LocalModeHandsOverTheLocalStringUnchanged) {
  ConnectionState state;
  ApplyModeRule(&state);
  const std::string expected =
      "Provider=SQLNCLI10.1;Integrated Security=SSPI;Persist Security "
      "Info=False;User ID=\";Initial Catalog=\";Data Source=localhost;Initial "
      "File Name=C:\\LumPOS-Restaurant\\LumData\\Lum POS.mdf;Server SPN=";
  EXPECT_EQ(ModeConnectionString(state), expected);
  EXPECT_EQ(std::string(kLocalConnectionString).size(), 194u);
}

TEST(BaglanmodulTest, ServerModePutsThePrefixBeforeTheFoundText) {
  EXPECT_EQ(std::string(kServerPrefix), "Provider=SQLOLEDB.1; ");
  ConnectionState state;
  state.posConnectionString = " Data Source=kasa\\SQLEXPRESS;User ID=sa ";
  ApplyModeRule(&state);
  EXPECT_EQ(ModeConnectionString(state),
            "Provider=SQLOLEDB.1;  Data Source=kasa\\SQLEXPRESS;User ID=sa ");
}

}  // namespace
}  // namespace terazi
