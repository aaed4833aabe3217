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

}  // namespace
}  // namespace terazi
