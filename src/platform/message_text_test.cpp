#include "platform/message_text.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace terazi
