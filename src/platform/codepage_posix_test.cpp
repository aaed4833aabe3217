// Windows-1254 as this build's own tables hold it, byte by byte.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/codepage.h"

namespace terazi {
namespace {

TEST(CodePagePosixTest, EveryDefinedByteComesBackAsItself) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::u32string decoded = DecodeAnsi(byte);
    ASSERT_EQ(decoded.size(), 1u);
    if (decoded[0] == 0xFFFD) continue;  // left undefined by the code page
    std::string out;
    EXPECT_TRUE(AppendAnsi(decoded, &out)) << "byte " << b;
    EXPECT_EQ(out, byte) << "byte " << b << ", code point " << decoded[0];
  }
}

// The build's own table of the code page against the system's converter,
// byte for byte: a byte the converter refuses is undefined (U+FFFD).
TEST(CodePagePosixTest, TableAgreesWithTheSystemsConverter) {
  iconv_t cd = iconv_open("UTF-32LE", "CP1254");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    GTEST_SKIP() << "the system has no CP1254 converter";
  }
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[4] = {0, 0, 0, 0};
    char* inp = &in;
    size_t inleft = 1;
    char* outp = reinterpret_cast<char*>(out);
    size_t outleft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char32_t expected = 0xFFFD;
    if (iconv(cd, &inp, &inleft, &outp, &outleft) != static_cast<size_t>(-1) &&
        outleft == 0) {
      expected =
          out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t(out[3]) << 24);
    }
    EXPECT_EQ(DecodeAnsi(std::string(1, in)), std::u32string(1, expected))
        << "byte " << b;
  }
  iconv_close(cd);
}

TEST(CodePagePosixTest, AsciiRunsAndOtherCharactersInAnyOrder) {
  struct Case {
    std::u32string text;
    std::string ansi;
  } cases[] = {
      {U"", ""},
      {std::u32string(1, U'\0') + U"a", std::string("\0a", 2)},
      // U+0080 is not in the code page; Windows keeps U+0081 as the
      // undefined byte of its number.
      {U"\x7F\x80\x81", "\x7F?\x81"},
      {U"ş", "\xFE"},
      {U"Şiş Kebap", "\xDEi\xFE Kebap"},
      {U"ab\u0131\u0130cd\u20AC",
       "ab\xFD\xDD"
       "cd\x80"},
      {std::u32string{0xD800, U'x', 0xFFFF, 0x10000, 0x10FFFF, 0x110000,
                      0xFFFFFFFF},
       "?x?????"},
      // Texts longer than a piece of the conversion, a Turkish letter at
      // either side of a piece's end.
      {std::u32string(127, U'a') + U"şi", std::string(127, 'a') + "\xFEi"},
      {std::u32string(128, U'a') + U"ş", std::string(128, 'a') + "\xFE"},
      {std::u32string(300, U'İ'), std::string(300, '\xDD')},
  };
  for (const Case& c : cases) {
    std::string out = "keep";
    (void)AppendAnsi(c.text, &out);
    EXPECT_EQ(out, "keep" + c.ansi) << "expected bytes: " << c.ansi;
  }
}

}  // namespace
}  // namespace terazi
