#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32_error.h"

namespace terazi {
namespace {

TEST(Win32ErrorTest, StatusCarriesNumberAndSystemText) {
  const Status s = Win32Status("open", ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code(), 3);
  EXPECT_FALSE(s.description().empty());
  EXPECT_NE(s.description().back(), '\n');
  EXPECT_EQ(s.message(), "open: " + s.description() + " (error 3)");
  EXPECT_EQ(s.WithContext("x").code(), 3);
}

// A number the system has no text for is shown alone, never with English
// words the program made up.
TEST(Win32ErrorTest, NumberWithoutSystemText) {
  const Status s = Win32Status("", 0x2FFFFFFF);
  EXPECT_EQ(s.description(), "");
  EXPECT_EQ(s.message(), "error 805306367");
}

TEST(Win32ErrorTest, LastErrorIsReadBeforeAnythingElse) {
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(LastErrorStatus("").code(), 5);
}

}  // namespace
}  // namespace terazi
