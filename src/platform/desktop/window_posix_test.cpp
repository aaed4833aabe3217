// The desktop model's rules that a hidden Win32 window does not show the same
// way: activation and placing behind a given window.
#include <gtest/gtest.h>

#include <memory>

#include "platform/desktop/window.h"

namespace terazi {
namespace {

std::unique_ptr<Window> MakeWindow() {
  std::unique_ptr<Window> window;
  EXPECT_TRUE(Window::Create("w", WindowRect{0, 0, 200, 100}, &window).ok());
  return window;
}

constexpr unsigned kKeepPlace = kSwpNoSize | kSwpNoMove;

TEST(WindowPosixTest, SetWindowPosActivatesUnlessToldNot) {
  std::unique_ptr<Window> a = MakeWindow();
  std::unique_ptr<Window> b = MakeWindow();
  EXPECT_FALSE(a->IsActive());
  EXPECT_TRUE(SetWindowPos(a->handle(), kHwndTopMost, 0, 0, 0, 0, kKeepPlace));
  EXPECT_TRUE(a->IsActive());
  EXPECT_TRUE(SetWindowPos(b->handle(), kHwndTop, 0, 0, 0, 0,
                           kKeepPlace | kSwpNoActivate));
  EXPECT_TRUE(a->IsActive());
  EXPECT_FALSE(b->IsActive());
  EXPECT_TRUE(
      SetWindowPos(a->handle(), kHwndNoTopMost, 0, 0, 0, 0, kKeepPlace));
  EXPECT_TRUE(a->IsActive());
}

TEST(WindowPosixTest, PlacingBehindAWindowJoinsItsBand) {
  std::unique_ptr<Window> a = MakeWindow();
  std::unique_ptr<Window> b = MakeWindow();
  std::unique_ptr<Window> c = MakeWindow();  // front to back: c b a
  ASSERT_TRUE(SetWindowPos(a->handle(), kHwndTopMost, 0, 0, 0, 0, kKeepPlace));
  // a | c b
  EXPECT_TRUE(SetWindowPos(c->handle(), a->handle(), 0, 0, 0, 0, kKeepPlace));
  EXPECT_TRUE(c->IsTopMost());  // a c | b
  EXPECT_TRUE(a->IsInFrontOf(*c));
  EXPECT_TRUE(c->IsInFrontOf(*b));
  EXPECT_TRUE(SetWindowPos(a->handle(), b->handle(), 0, 0, 0, 0, kKeepPlace));
  EXPECT_FALSE(a->IsTopMost());  // c | b a
  EXPECT_TRUE(b->IsInFrontOf(*a));
  EXPECT_TRUE(SetWindowPos(c->handle(), kHwndBottom, 0, 0, 0, 0, kKeepPlace));
  EXPECT_FALSE(c->IsTopMost());  // b a c
  EXPECT_TRUE(a->IsInFrontOf(*c));
  EXPECT_TRUE(b->IsInFrontOf(*a));
}

}  // namespace
}  // namespace terazi
