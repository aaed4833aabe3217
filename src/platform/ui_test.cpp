#include "platform/ui.h"

#include <gtest/gtest.h>

namespace terazi {
namespace {

TEST(UiTest, BoxIsShownOnlyWhereItCanBeSeen) {
  struct Case {
    bool flags_known;
    unsigned long flags;
    bool shown;
  } cases[] = {
      {true, kWindowStationVisible, true},  // the user's desktop (WinSta0)
      {true, 0, false},  // a scheduled task run without the user, a service
      {true, 0x0002 | 0x0004, false},  // other flags do not make it visible
      {true, 0xFFFFFFFF, true},
      {false, 0, true},  // the system does not tell: as a user started it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoxCanBeSeen(c.flags_known, c.flags), c.shown)
        << "known " << c.flags_known << ", flags 0x" << std::hex << c.flags;
  }
}

}  // namespace
}  // namespace terazi
