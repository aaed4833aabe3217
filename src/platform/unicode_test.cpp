#include "platform/unicode.h"

#include <gtest/gtest.h>

namespace terazi {
namespace {

TEST(UnicodeTest, RoundTripsTurkishAndAstralText) {
  const std::string utf8 = "Çiğ köfte İŞĞÜÖç 🍕";
  const std::u32string u32 = Utf8ToU32(utf8);
  EXPECT_EQ(u32.size(), 18u);
  EXPECT_EQ(u32.back(), U'\U0001F355');
  EXPECT_EQ(U32ToUtf8(u32), utf8);
  const std::u16string u16 = Utf8ToUtf16(utf8);
  EXPECT_EQ(u16.size(), 19u);  // the pizza is a surrogate pair
  EXPECT_EQ(Utf16ToU32(u16), u32);
  EXPECT_EQ(Utf16ToUtf8(u16), utf8);
}

TEST(UnicodeTest, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string utf8;
    std::u32string expected;
  } cases[] = {
      {"a\xFF"
       "b",
       U"a\uFFFDb"},
      {"\xC3", U"\uFFFD"},            // truncated sequence
      {"\xC0\xAF", U"\uFFFD"},        // overlong '/'
      {"\xED\xA0\x80x", U"\uFFFDx"},  // UTF-8 encoded surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToU32(c.utf8), c.expected) << "input: " << c.utf8;
  }
  EXPECT_EQ(Utf16ToU32(std::u16string(u"a\xD800"
                                      "b")),
            U"a\uFFFDb");
  EXPECT_EQ(Utf16ToU32(std::u16string(1, char16_t(0xDC00))), U"\uFFFD");
  // Appending keeps what was there and holds exactly the code points added.
  std::u32string text = U"Çay ";
  AppendUtf16AsU32(u"\U0001F355 \xD800", &text);
  EXPECT_EQ(text, U"Çay \U0001F355 \uFFFD");
}

TEST(UnicodeTest, Utf16UnitsAroundTheSurrogatesWiden) {
  // Each text is appended after existing text: the units next to the
  // surrogate range stay as they are, a pair becomes one code point, a lone
  // surrogate U+FFFD, wherever it stands.
  struct Case {
    std::u16string utf16;
    std::u32string expected;
  } cases[] = {
      {u"", U""},
      {std::u16string(1, u'\0'), std::u32string(1, U'\0')},
      {u"\uD7FF\uE000\uF800\uFFFF", U"\uD7FF\uE000\uF800\uFFFF"},
      {u"Şiş Kebap (Yarım) Közlenmiş Domates ve Biber ile",
       U"Şiş Kebap (Yarım) Közlenmiş Domates ve Biber ile"},
      {u"\U0001F355", U"\U0001F355"},
      {u"\U0010FFFF\U00010000", U"\U0010FFFF\U00010000"},
      {std::u16string(1, char16_t(0xDBFF)) + u"x", U"\uFFFDx"},
      {u"x" + std::u16string(1, char16_t(0xDFFF)), U"x\uFFFD"},
      {std::u16string(2, char16_t(0xDC00)), U"\uFFFD\uFFFD"},
      {u"Çay \U0001F355 " + std::u16string(1, char16_t(0xD800)),
       U"Çay \U0001F355 \uFFFD"},
  };
  for (const Case& c : cases) {
    std::string units;
    for (const char16_t u : c.utf16) units += std::to_string(u) + " ";
    std::u32string text = U"İ";
    AppendUtf16AsU32(c.utf16, &text);
    EXPECT_EQ(text, U"İ" + c.expected) << "UTF-16 units: " << units;
  }
}

}  // namespace
}  // namespace terazi
