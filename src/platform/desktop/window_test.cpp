/*
 * Tests the rules that both the Win32 desktop and the in-process model must keep. A new window
 * enters in front and not topmost, and the topmost band stays ahead of the rest. The move and size
 * flags decide what changes, and a destroyed window's handle is refused.
 */
#include "platform/desktop/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace terazi {
namespace {

std::unique_ptr<Window> MakeWindow(const std::string& title,
                                   const WindowRect& bounds) {
  std::unique_ptr<Window> window;
  const Status s = Window::Create(title, bounds, &window);
  EXPECT_TRUE(s.ok()) << s.message();
  return window;
}

// With these flags a call changes only the z-order.
constexpr unsigned kKeepPlace = kSwpNoSize | kSwpNoMove;

TEST(WindowTest, NewWindowIsInFrontAndNotTopMost) {
  const WindowRect bounds{10, 20, 300, 200};
  std::unique_ptr<Window> first = MakeWindow("first", bounds);
  std::unique_ptr<Window> second = MakeWindow("second", bounds);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(first->IsTopMost());
  EXPECT_EQ(first->Bounds(), bounds);
  // The window created later stands in front.
  EXPECT_TRUE(second->IsInFrontOf(*first));
  EXPECT_FALSE(first->IsInFrontOf(*second));
}

TEST(WindowTest, TopMostBandStaysInFrontOfTheOthers) {
  const WindowRect bounds{10, 20, 300, 200};
  std::unique_ptr<Window> a = MakeWindow("a", bounds);
  std::unique_ptr<Window> b = MakeWindow("b", bounds);
  ASSERT_TRUE(a && b);

  EXPECT_TRUE(SetWindowPos(a->handle(), kHwndTopMost, 0, 0, 0, 0, kKeepPlace));
  EXPECT_TRUE(a->IsTopMost());
  EXPECT_TRUE(a->IsInFrontOf(*b));

  // A window brought to the top of the other band stays behind the topmost.
  EXPECT_TRUE(SetWindowPos(b->handle(), kHwndTop, 0, 0, 0, 0, kKeepPlace));
  EXPECT_FALSE(b->IsTopMost());
  EXPECT_TRUE(a->IsInFrontOf(*b));

  // Out of the band: in front of every window that is not topmost.
  EXPECT_TRUE(
      SetWindowPos(a->handle(), kHwndNoTopMost, 0, 0, 0, 0, kKeepPlace));
  EXPECT_FALSE(a->IsTopMost());
  // kHwndNoTopMost puts `a` where the other band starts, which is index 0 here, so it is ahead of
  // `b`.
  EXPECT_TRUE(a->IsInFrontOf(*b));

  // A window that is not topmost stays where it is.
  EXPECT_TRUE(
      SetWindowPos(b->handle(), kHwndNoTopMost, 0, 0, 0, 0, kKeepPlace));
  EXPECT_FALSE(b->IsTopMost());
  EXPECT_TRUE(a->IsInFrontOf(*b));
  EXPECT_EQ(a->Bounds(), bounds);
  EXPECT_EQ(b->Bounds(), bounds);
}

TEST(WindowTest, FlagsDecideWhetherPositionAndSizeChange) {
  const WindowRect bounds{10, 20, 300, 200};
  std::unique_ptr<Window> w = MakeWindow("w", bounds);
  ASSERT_TRUE(w);
  EXPECT_TRUE(SetWindowPos(w->handle(), kHwndTop, 40, 50, 0, 0, kSwpNoSize));
  EXPECT_EQ(w->Bounds(), (WindowRect{40, 50, 300, 200}));
  // kSwpNoMove keeps (40, 50) and takes only the new size.
  EXPECT_TRUE(SetWindowPos(w->handle(), kHwndTop, 0, 0, 320, 240, kSwpNoMove));
  EXPECT_EQ(w->Bounds(), (WindowRect{40, 50, 320, 240}));
  EXPECT_TRUE(
      SetWindowPos(w->handle(), kHwndTopMost, 1, 2, 330, 250, kSwpNoZOrder));
  EXPECT_EQ(w->Bounds(), (WindowRect{1, 2, 330, 250}));
  // With kSwpNoZOrder the kHwndTopMost argument is ignored, yet the position and size still
  // change.
  EXPECT_FALSE(w->IsTopMost());
}

TEST(WindowTest, SetWindowPosOnAWindowThatIsGoneFails) {
  WindowHandle gone = nullptr;
  {
    std::unique_ptr<Window> w = MakeWindow("w", WindowRect{0, 0, 200, 100});
    ASSERT_TRUE(w);
    gone = w->handle();
  }
  // The handle outlived its window, so the call must fail.
  EXPECT_FALSE(SetWindowPos(gone, kHwndTopMost, 0, 0, 0, 0, kKeepPlace));
}

}  // namespace
}  // namespace terazi
