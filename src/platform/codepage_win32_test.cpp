#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/codepage.h"
#include "platform/codepage_1254.h"
#include "platform/unicode.h"
#include "testing/import_patch.h"

namespace terazi {
namespace {

// The test run sets up a Turkish system (LC_ALL=tr_TR.UTF-8 under Wine); the
// expectations without injected answers are only meaningful there.
TEST(CodePageWin32Test, SystemCodePageIsTurkish) { EXPECT_EQ(GetACP(), 1254u); }

// What the injected calls answer, and what they were asked.
struct SystemAnswers {
  UINT acp = 1254;
  int locale_result = 2;  // characters written; 0 for a failed call
  DWORD system_legacy = 0;
  DWORD user_legacy = 0;
  int locale_calls = 0;
  std::wstring asked_locale;
  LCTYPE asked_type = 0;
};

SystemAnswers* g_answers = nullptr;

UINT WINAPI StandInGetAcp() { return g_answers->acp; }

// Answers as Windows does: the system locale and the user's may differ.
int WINAPI StandInGetLocaleInfoEx(LPCWSTR locale, LCTYPE type, LPWSTR data,
                                  int size) {
  ++g_answers->locale_calls;
  g_answers->asked_locale = locale != nullptr ? locale : L"(null)";
  g_answers->asked_type = type;
  if (g_answers->locale_result == 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (size < 2) return 0;
  const bool system =
      locale != nullptr && std::wstring(locale) == LOCALE_NAME_SYSTEM_DEFAULT;
  *reinterpret_cast<DWORD*>(data) =
      system ? g_answers->system_legacy : g_answers->user_legacy;
  return g_answers->locale_result;
}

// This program's calls of GetACP and GetLocaleInfoEx answered by `answers`
// for the life of the object.
class InjectedCodePage {
 public:
  explicit InjectedCodePage(SystemAnswers* answers)
      : acp_("kernel32.dll", "GetACP", reinterpret_cast<void*>(&StandInGetAcp)),
        locale_("kernel32.dll", "GetLocaleInfoEx",
                reinterpret_cast<void*>(&StandInGetLocaleInfoEx)) {
    g_answers = answers;
  }
  ~InjectedCodePage() { g_answers = nullptr; }
  bool ok() const { return acp_.ok() && locale_.ok(); }

 private:
  ImportPatch acp_;
  ImportPatch locale_;
};

// A system whose ANSI code page is `acp`.
struct OnCodePage {
  explicit OnCodePage(UINT acp) : injected(&answers) { answers.acp = acp; }
  SystemAnswers answers;
  InjectedCodePage injected;
};

TEST(CodePageWin32Test, OneBytePerCodePointWhateverTheCharacter) {
  struct Case {
    std::u32string text;
    std::string ansi;
    bool exact;
  } cases[] = {
      {U"Çiğ Köfte",
       "\xC7i\xF0 K\xF6"
       "fte",
       true},
      // WideCharToMultiByte alone turns a surrogate pair into two '?'.
      {U"a\U0001F355b", "a?b", false},
      {U"\U0001F355\U0001F355", "??", false},
      // A lone surrogate code point is no character.
      {std::u32string{U'x', char32_t(0xD800), U'y'}, "x?y", false},
      // Best fit gives 'a' and 'A'; '€' and '“' are in the code page, '∞'
      // has no close letter.
      {U"ā∞Ａ€“", "a?A\x80\x93", false},
      {std::u32string{U'a', U'\0', U'b'}, std::string("a\0b", 3), true},
      {U"?", "?", true},
      {U"", "", true},
      {std::u32string{char32_t(0x110000)}, "?", false},
  };
  for (const Case& c : cases) {
    std::string out = "keep:";
    EXPECT_EQ(AppendAnsi(c.text, &out), c.exact)
        << "input: " << U32ToUtf8(c.text);
    EXPECT_EQ(out, "keep:" + c.ansi) << "input: " << U32ToUtf8(c.text);
  }
}

// The code page's own best fit, whatever the system's code page is: a
// Western Windows (1252) writes Turkish letters as their plain ones, a
// Central European one (1250) has Ş and ş; either way the name is told.
TEST(CodePageWin32Test, ClosestLettersOfEachCodePage) {
  struct Case {
    UINT code_page;
    const char* utf8;
    std::string ansi;
    bool exact;
  } cases[] = {
      {1254, "Şiş Köfte",
       "\xDEi\xFE K\xF6"
       "fte",
       true},
      {1254, "İçli ğ ı", "\xDD\xE7li \xF0 \xFD", true},
      {1254, "Pizza 🍕", "Pizza ?", false},
      {1254, "餃子 Çorba", "?? \xC7orba", false},
      {1252, "Şiş Köfte",
       "Sis K\xF6"
       "fte",
       false},
      {1252, "İçli ğ ı Ğ", "I\xE7li g i G", false},
      {1252, "Crème brûlée",
       "Cr\xE8me br\xFBl\xE9"
       "e",
       true},
      {1252, "Pizza 🍕", "Pizza ?", false},
      {1250, "Şiş", "\xAAi\xBA", true},
      {1250, "ğ ı İ Ğ", "g i I G", false},
      {1250, "Čevapčići",
       "\xC8"
       "evap\xE8i\xE6i",
       true},
      {1250, "Köfte",
       "K\xF6"
       "fte",
       true},
      {1252, "plain", "plain", true},
  };
  for (const Case& c : cases) {
    OnCodePage system(c.code_page);
    ASSERT_TRUE(system.injected.ok());
    EXPECT_EQ(AnsiCodePage(), c.code_page);
    std::string out;
    EXPECT_EQ(AppendAnsi(Utf8ToU32(c.utf8), &out), c.exact)
        << "code page " << c.code_page << ", input: " << c.utf8;
    EXPECT_EQ(out, c.ansi) << "code page " << c.code_page
                           << ", input: " << c.utf8;
  }
}

// Every UTF-16 unit of the Basic Multilingual Plane, alone and among other
// text: one byte, which is a control byte only for a control character of
// its own (C0, DEL, or a C1 control kept as an undefined byte), and which
// reads back as the unit exactly when the conversion says it was exact.
TEST(CodePageWin32Test, EveryUnitOfEachCodePage) {
  for (UINT code_page : {1250u, 1252u, 1254u}) {
    OnCodePage system(code_page);
    ASSERT_TRUE(system.injected.ok());
    int failures = 0;
    for (char32_t c = 0; c < 0x10000 && failures < 10; ++c) {
      const std::u32string text = {U'k', c, U'.'};
      std::string out;
      const bool exact = AppendAnsi(text, &out);
      const unsigned char b = static_cast<unsigned char>(out[1]);
      const bool control_in = c < 0x20 || (c >= 0x7F && c <= 0x9F);
      const bool control_out = b < 0x20 || b == 0x7F;
      wchar_t back = 0;
      // A lone surrogate is no character, whatever its byte reads as.
      const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
      const bool reads_back =
          !surrogate &&
          MultiByteToWideChar(code_page, 0, &out[1], 1, &back, 1) == 1 &&
          back == static_cast<wchar_t>(c);
      const bool ok = out.size() == 3 && out[0] == 'k' && out[2] == '.' &&
                      (!control_out || control_in) && exact == reads_back;
      if (!ok) {
        ++failures;
        ADD_FAILURE() << "code page " << code_page << ", unit U+" << std::hex
                      << static_cast<unsigned>(c) << " gives byte 0x"
                      << static_cast<unsigned>(b) << ", exact " << exact;
      }
    }
  }
}

// The Linux build's table of Windows-1254 is Windows' own conversion, best
// fit included, unit by unit.
TEST(CodePageWin32Test, LinuxTableIsWindowsConversionOf1254) {
  unsigned char expected[0x10000] = {};
  for (int b = 0; b < 0x80; ++b) expected[b] = static_cast<unsigned char>(b);
  for (const BestFit& f : kWindows1254BestFit) expected[f.unit] = f.byte;
  for (unsigned char b : kWindows1254ControlBytes) expected[b] = b;
  for (int b = 0x80; b < 0x100; ++b) {
    const char32_t c = kWindows1254HighHalf[b - 0x80];
    if (c != 0xFFFD) expected[c] = static_cast<unsigned char>(b);
  }
  int failures = 0;
  for (unsigned u = 0; u < 0x10000 && failures < 10; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const wchar_t w = static_cast<wchar_t>(u);
    char got = 0;
    BOOL used_default = FALSE;
    const int n =
        WideCharToMultiByte(1254, 0, &w, 1, &got, 1, nullptr, &used_default);
    const unsigned char windows =
        n == 1 && !used_default ? static_cast<unsigned char>(got) : 0;
    if (windows != expected[u]) {
      ++failures;
      ADD_FAILURE() << "U+" << std::hex << u << ": Windows writes 0x"
                    << static_cast<unsigned>(windows) << ", the table 0x"
                    << static_cast<unsigned>(expected[u]);
    }
  }
}

TEST(CodePageWin32Test, DecodesEveryByteAsMultiByteToWideCharDoes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::u32string decoded = DecodeAnsi(all);
  ASSERT_EQ(decoded.size(), 256u);
  EXPECT_EQ(decoded[0xDD], U'İ');
  EXPECT_EQ(decoded[0xFD], U'ı');
  EXPECT_EQ(decoded[0x80], U'€');
  for (int b = 0; b < 256; ++b) {
    // Every character that decodes encodes back to its own byte.
    if (decoded[b] == 0xFFFD) continue;
    std::string back;
    EXPECT_TRUE(AppendAnsi(decoded.substr(b, 1), &back)) << "byte " << b;
    EXPECT_EQ(back, all.substr(b, 1)) << "byte " << b;
  }
}

TEST(CodePageWin32Test, LongTextKeepsItsLength) {
  std::u32string text;
  for (int i = 0; i < 5000; ++i) text += U"İş\U0001F355";
  std::string out;
  EXPECT_FALSE(AppendAnsi(text, &out));
  ASSERT_EQ(out.size(), text.size());
  EXPECT_EQ(out.substr(0, 6), "\xDD\xFE?\xDD\xFE?");
}

// Windows 10 and 11 with "Use Unicode UTF-8 for worldwide language support"
// answer GetACP with 65001; from version 2004 on GetLocaleInfoEx tells a
// locale's legacy ANSI code page, before that it refuses the type. The
// system locale's is the one a non-UTF-8 system would have had, whatever
// the user's formats.
TEST(CodePageWin32Test, Utf8SystemWritesTheSystemLocalesLegacyCodePage) {
  struct Case {
    const char* system;
    UINT acp;
    int locale_result;
    DWORD system_legacy;
    DWORD user_legacy;
    UINT chosen;
    std::string ansi;  // of "Şiş é"
  } cases[] = {
      {"Turkish", 1254, 2, 0, 0, 1254, "\xDEi\xFE \xE9"},
      {"Western", 1252, 2, 0, 0, 1252, "Sis \xE9"},
      {"UTF-8, Turkish system, English formats", 65001, 2, 1254, 1252, 1254,
       "\xDEi\xFE \xE9"},
      {"UTF-8, Western system, Turkish formats", 65001, 2, 1252, 1254, 1252,
       "Sis \xE9"},
      {"UTF-8, type refused", 65001, 0, 0, 0, 1254, "\xDEi\xFE \xE9"},
      {"UTF-8, locale without one", 65001, 2, 0, 1252, 1254, "\xDEi\xFE \xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    SystemAnswers answers;
    answers.acp = c.acp;
    answers.locale_result = c.locale_result;
    answers.system_legacy = c.system_legacy;
    answers.user_legacy = c.user_legacy;
    InjectedCodePage injected(&answers);
    ASSERT_TRUE(injected.ok());
    EXPECT_EQ(AnsiCodePage(), c.chosen);
    std::string out;
    (void)AppendAnsi(U"Şiş é", &out);
    EXPECT_EQ(out, c.ansi);
    EXPECT_EQ(DecodeAnsi(out.substr(out.size() - 1)), U"é");
    // Asked only under UTF-8, for the system's locale, as a number.
    if (c.acp == CP_UTF8) {
      EXPECT_GE(answers.locale_calls, 1);
      EXPECT_EQ(answers.asked_locale, LOCALE_NAME_SYSTEM_DEFAULT);
      EXPECT_EQ(answers.asked_type, 0x666u | LOCALE_RETURN_NUMBER);
    } else {
      EXPECT_EQ(answers.locale_calls, 0);
    }
  }
}

// Without injection, the system's own answers: Wine's Turkish locale.
TEST(CodePageWin32Test, SystemAnswersChooseTheSystemCodePage) {
  EXPECT_EQ(AnsiCodePage(), GetACP());
}

}  // namespace
}  // namespace terazi
