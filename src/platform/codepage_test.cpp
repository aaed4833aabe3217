#include "platform/codepage.h"

#include <gtest/gtest.h>

#include "platform/unicode.h"

namespace terazi {
namespace {

// These expectations hold for the Turkish ANSI code page, Windows-1254: the
// POSIX build always uses it, and the Windows tests run with it.
TEST(CodePageTest, TurkishLettersAreOneByteEach) {
  std::string out;
  EXPECT_TRUE(AppendAnsi(Utf8ToU32("ÇĞİÖŞÜçğıöşü€"), &out));
  EXPECT_EQ(out, "\xC7\xD0\xDD\xD6\xDE\xDC\xE7\xF0\xFD\xF6\xFE\xFC\x80");
  EXPECT_EQ(DecodeAnsi(out), Utf8ToU32("ÇĞİÖŞÜçğıöşü€"));
  EXPECT_EQ(AnsiCodePage(), kTurkishAnsiCodePage);
}

// Windows' own conversion to Windows-1254: the closest letter where the
// code page has one, '?' where it has none, one byte per character either
// way; both are told as inexact.
TEST(CodePageTest, MissingCharactersBecomeTheClosestLetterOrOneQuestionMark) {
  struct Case {
    const char* utf8;
    const char* ansi;
    bool exact;
  } cases[] = {
      {"Çiğ Köfte",
       "\xC7i\xF0 K\xF6"
       "fte",
       true},
      {"plain", "plain", true},
      {"", "", true},
      {"?", "?", true},  // a question mark of the name's own is exact
      {"tab\tcr\r", "tab\tcr\r", true},
      {"a🍕b", "a?b", false},    // astral: one character, one byte
      {"Ωx", "?x", false},      // Greek is not in the code page
      {"ā", "a", false},        // best fit
      {"Ýmam", "Ymam", false},  // 0xDD is İ in this code page
      {"Čevapčići", "Cevapcici", false},
      {"餃子", "??", false},
      {"Ａ", "A", false},  // fullwidth
  };
  for (const Case& c : cases) {
    std::string out = "keep:";
    EXPECT_EQ(AppendAnsi(Utf8ToU32(c.utf8), &out), c.exact)
        << "input: " << c.utf8;
    EXPECT_EQ(out, std::string("keep:") + c.ansi) << "input: " << c.utf8;
  }
}

TEST(CodePageTest, FileCodePageFollowsTheSystemUnlessItIsUtf8) {
  struct Case {
    unsigned system;
    unsigned legacy;  // 0: the system gave none
    unsigned chosen;
  } cases[] = {
      {1254, 0, 1254},
      {1252, 0, 1252},     // a Western Windows keeps its own
      {1254, 1252, 1254},  // a legacy code page counts only under UTF-8
      {932, 0, 932},       // double-byte systems too, as before
      {65001, 1254, 1254},
      {65001, 1252, 1252},  // the system locale's, not Turkish
      {65001, 1251, 1251},
      {65001, 0, kTurkishAnsiCodePage},  // no legacy code page known
      {65001, 65001, kTurkishAnsiCodePage},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseFileCodePage(c.system, c.legacy), c.chosen)
        << "system " << c.system << ", legacy " << c.legacy;
  }
}

}  // namespace
}  // namespace terazi
