#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "codepage_calls.h"
#include "platform/codepage.h"
#include "platform/unicode.h"

namespace terazi {
namespace {

// The test run sets up a Turkish system (LC_ALL=tr_TR.UTF-8 under Wine); the
// other expectations are only meaningful there.
TEST(CodePageWin32Test, SystemCodePageIsTurkish) { EXPECT_EQ(GetACP(), 1254u); }

TEST(CodePageWin32Test, OneBytePerCodePointWhateverTheCharacter) {
  struct Case {
    std::u32string text;
    std::string ansi;
  } cases[] = {
      {U"Çiğ Köfte",
       "\xC7i\xF0 K\xF6"
       "fte"},
      // WideCharToMultiByte alone turns a surrogate pair into two '?'.
      {U"a\U0001F355b", "a?b"},
      {U"\U0001F355\U0001F355", "??"},
      // A lone surrogate code point is no character.
      {std::u32string{U'x', char32_t(0xD800), U'y'}, "x?y"},
      // Best fit would give 'a', '8' and 'A'; '€' and '“' are in the code page.
      {U"ā∞Ａ€“", "???\x80\x93"},
      {std::u32string{U'a', U'\0', U'b'}, std::string("a\0b", 3)},
      {U"?", "?"},
      {U"", ""},
      {std::u32string{char32_t(0x110000)}, "?"},
  };
  for (const Case& c : cases) {
    std::string out = "keep:";
    AppendAnsi(c.text, &out);
    EXPECT_EQ(out, "keep:" + c.ansi) << "input: " << U32ToUtf8(c.text);
  }
}

TEST(CodePageWin32Test, LongTextKeepsItsLength) {
  std::u32string text;
  for (int i = 0; i < 5000; ++i) text += U"İş\U0001F355";
  std::string out;
  AppendAnsi(text, &out);
  ASSERT_EQ(out.size(), text.size());
  EXPECT_EQ(out.substr(0, 6), "\xDD\xFE?\xDD\xFE?");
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
    AppendAnsi(decoded.substr(b, 1), &back);
    EXPECT_EQ(back, all.substr(b, 1)) << "byte " << b;
  }
}

// What the injected calls answer, and what they were asked.
struct SystemAnswers {
  UINT acp = 1254;
  int locale_result = 2;  // characters written; 0 for a failed call
  DWORD legacy = 0;
  int locale_calls = 0;
  bool asked_user_locale = false;
  LCTYPE asked_type = 0;
};

SystemAnswers* g_answers = nullptr;

UINT WINAPI FakeGetAcp() { return g_answers->acp; }

int WINAPI FakeGetLocaleInfoEx(LPCWSTR locale, LCTYPE type, LPWSTR data,
                               int size) {
  ++g_answers->locale_calls;
  g_answers->asked_user_locale = locale == LOCALE_NAME_USER_DEFAULT;
  g_answers->asked_type = type;
  if (g_answers->locale_result == 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (size < 2) return 0;
  *reinterpret_cast<DWORD*>(data) = g_answers->legacy;
  return g_answers->locale_result;
}

// Puts the fake calls in place for the life of the object, then the system's.
class InjectedCodePage {
 public:
  explicit InjectedCodePage(SystemAnswers* answers) {
    g_answers = answers;
    UseCodePageCalls(&kFakeCalls);
  }
  ~InjectedCodePage() {
    UseCodePageCalls(nullptr);
    g_answers = nullptr;
  }
  InjectedCodePage(const InjectedCodePage&) = delete;
  InjectedCodePage& operator=(const InjectedCodePage&) = delete;

 private:
  static constexpr CodePageCalls kFakeCalls = {&FakeGetAcp,
                                               &FakeGetLocaleInfoEx};
};

// Windows 10 and 11 with "Use Unicode UTF-8 for worldwide language support"
// answer GetACP with 65001; from version 2004 on GetLocaleInfoEx tells the
// user locale's legacy ANSI code page, before that it refuses the type.
TEST(CodePageWin32Test, Utf8SystemWritesTheLegacyCodePage) {
  struct Case {
    const char* system;
    UINT acp;
    int locale_result;
    DWORD legacy;
    UINT chosen;
    std::string ansi;  // of "Şiş é"
  } cases[] = {
      {"Turkish", 1254, 2, 0, 1254, "\xDEi\xFE \xE9"},
      {"Western", 1252, 2, 0, 1252, "?i? \xE9"},
      {"UTF-8, Turkish locale", 65001, 2, 1254, 1254, "\xDEi\xFE \xE9"},
      {"UTF-8, Western locale", 65001, 2, 1252, 1252, "?i? \xE9"},
      {"UTF-8, type refused", 65001, 0, 0, 1254, "\xDEi\xFE \xE9"},
      {"UTF-8, locale without one", 65001, 2, 0, 1254, "\xDEi\xFE \xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    SystemAnswers answers;
    answers.acp = c.acp;
    answers.locale_result = c.locale_result;
    answers.legacy = c.legacy;
    InjectedCodePage injected(&answers);
    EXPECT_EQ(AnsiCodePage(), c.chosen);
    std::string out;
    AppendAnsi(U"Şiş é", &out);
    EXPECT_EQ(out, c.ansi);
    EXPECT_EQ(DecodeAnsi(out.substr(out.size() - 1)), U"é");
    // Asked only under UTF-8, once, for the user's locale, as a number.
    EXPECT_EQ(answers.locale_calls, c.acp == CP_UTF8 ? 1 : 0);
    if (c.acp == CP_UTF8) {
      EXPECT_TRUE(answers.asked_user_locale);
      EXPECT_EQ(answers.asked_type, 0x666u | LOCALE_RETURN_NUMBER);
    }
  }
}

// Without injection, the system's own answers: Wine's Turkish locale.
TEST(CodePageWin32Test, SystemAnswersChooseTheSystemCodePage) {
  UseCodePageCalls(nullptr);
  EXPECT_EQ(AnsiCodePage(), GetACP());
}

}  // namespace
}  // namespace terazi
