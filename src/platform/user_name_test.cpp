#include "platform/user_name.h"

#include <gtest/gtest.h>

#include <string>

namespace terazi {
namespace {

// The system always knows who runs a test; the name is one text, without
// the end of line or NUL of a system call's buffer.
TEST(CurrentUserNameTest, NamesTheUser) {
  const std::string name = CurrentUserName();
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name.find('\0'), std::string::npos) << name;
  EXPECT_EQ(name.find('\n'), std::string::npos) << name;
}

}  // namespace
}  // namespace terazi
