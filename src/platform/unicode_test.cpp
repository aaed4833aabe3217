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

// Counting, measuring and taking the first characters of UTF-16 text agree
// with widening it whole: pairs, lone surrogates (at the start, the end and
// before a character that is no low surrogate) and plain units, each text
// taken at every number of characters.
TEST(UnicodeTest, FirstCharactersOfUtf16AsTheWholeWidened) {
  const std::u16string texts[] = {
      u"",
      u"Çay",
      u"a\U0001F355b\U0001F355",
      std::u16string(1, char16_t(0xD83C)) + u"x",
      u"x" + std::u16string(1, char16_t(0xD83C)),
      std::u16string(1, char16_t(0xDF55)) + u"x",
      std::u16string{char16_t(0xD83C), char16_t(0xD83C), char16_t(0xDF55)},
      std::u16string{char16_t(0xDF55), char16_t(0xD83C)},
  };
  for (const std::u16string& text : texts) {
    const std::u32string whole = Utf16ToU32(text);
    SCOPED_TRACE(U32ToUtf8(whole));
    EXPECT_EQ(Utf16CodePoints(text), whole.size());
    for (size_t chars = 0; chars <= whole.size() + 1; ++chars) {
      const size_t units = Utf16UnitsOf(text, chars);
      EXPECT_EQ(Utf16ToU32(text.substr(0, units)), whole.substr(0, chars))
          << "chars: " << chars;
      char32_t decoded[16];
      const size_t n = DecodeUtf16(text, chars, decoded);
      EXPECT_EQ(std::u32string(decoded, n), whole.substr(0, chars))
          << "chars: " << chars;
    }
  }
}

}  // namespace
}  // namespace terazi
