#include "platform/message_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/unicode.h"

namespace terazi {
namespace {

TEST(MessageTextTest, ControlCharactersAndLength) {
  struct Case {
    std::string in;
    size_t max_chars;
    std::string out;
  } cases[] = {
      {"SQLOLEDB.1", 40, "SQLOLEDB.1"},
      {"", 40, ""},
      {"Şube Ödemiş", 11, "Şube Ödemiş"},
      {"Şube Ödemiş", 10, "Şube Ödem…"},
      {"a\tb\r\nc\x7F"
       "d",
       40, "a b  c d"},
      {"\x1b[2J\x1b[31mkırmızı", 40, " [2J [31mkırmızı"},
      {"a\xC2\x85"
       "b\xC2\x9B"
       "c",
       40, "a b c"},  // C1 NEL and CSI
      {"\xFF"
       "x",
       40,
       "\xEF\xBF\xBD"
       "x"},  // malformed: U+FFFD
      {std::string(1 << 20, 'P'), 60, std::string(59, 'P') + "…"},
      {std::string(1 << 20, '\x1b'), 5, "    …"},
      {std::string(100, 'x') + "\xC3", 100, std::string(99, 'x') + "…"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextForMessage(c.in, c.max_chars), c.out)
        << "input of " << c.in.size() << " bytes: " << c.in.substr(0, 80);
  }
}

// The UTF-16 form shows what the code points' form shows of the same text,
// surrogates and the cut included, after what `out` held.
TEST(MessageTextTest, Utf16TextShowsAsItsCodePoints) {
  const std::u16string pair = u"\U0001F600";  // two units, one character
  struct Case {
    std::u16string in;
    size_t max_chars;
  } cases[] = {
      {u"", 0},
      {u"", 40},
      {u"x", 0},
      {u"xy", 1},
      {u"Şube Ödemiş", 11},
      {u"Şube Ödemiş", 10},
      {u"a\tb\r\nc\x7F"
       u"\x85"
       u"d\x9B",
       40},                     // C0, DEL and C1
      {pair + pair + pair, 3},  // six units, three characters: not cut
      {pair + pair + pair, 2},
      {u"ab" + pair, 3},
      {u"ab" + pair + u"c", 3},  // cut before the pair
      {u"a\xD800", 40},          // a lone high surrogate at the end
      {u"a\xD800"
       u"b\xDC00"
       u"c",
       40},
      {u"\xDC00\xD800", 1},
      {std::u16string(1 << 20, u'P'), 60},
      {std::u16string(100, u'\x1b'), 5},
  };
  for (const Case& c : cases) {
    std::string out = "önce ";
    AppendTextForMessage(c.in, c.max_chars, &out);
    EXPECT_EQ(out, "önce " + TextForMessage(Utf16ToU32(c.in), c.max_chars))
        << "input of " << c.in.size()
        << " units: " << Utf16ToUtf8(c.in.substr(0, 80)) << ", at most "
        << c.max_chars;
  }
}

}  // namespace
}  // namespace terazi
