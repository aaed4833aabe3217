// Top-level windows of the program and their place on the desktop.
//
// Windows keep the desktop's z-order, front to back, in two bands: the
// topmost band in front, then every other window. On Windows these are real
// windows (CreateWindowExW) and the real SetWindowPos; elsewhere the desktop
// is a model kept by this process, with the same rules for the calls the
// program makes.
#ifndef TERAZI_PLATFORM_DESKTOP_WINDOW_H_
#define TERAZI_PLATFORM_DESKTOP_WINDOW_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/status.h"

namespace terazi {

// A native window handle (HWND on Windows).
using WindowHandle = void*;

// Insert-after handles and flags of SetWindowPos, with Windows' values.
inline const WindowHandle kHwndTop =
    reinterpret_cast<WindowHandle>(static_cast<std::intptr_t>(0));
inline const WindowHandle kHwndBottom =
    reinterpret_cast<WindowHandle>(static_cast<std::intptr_t>(1));
inline const WindowHandle kHwndTopMost =
    reinterpret_cast<WindowHandle>(static_cast<std::intptr_t>(-1));
inline const WindowHandle kHwndNoTopMost =
    reinterpret_cast<WindowHandle>(static_cast<std::intptr_t>(-2));
constexpr unsigned kSwpNoSize = 0x0001;
constexpr unsigned kSwpNoMove = 0x0002;
constexpr unsigned kSwpNoZOrder = 0x0004;
constexpr unsigned kSwpNoActivate = 0x0010;

// A window's place on the screen, in pixels.
struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

// Places `window` in the z-order and on the screen, as user32's SetWindowPos
// does: `insert_after` is a window to go behind, kHwndTop / kHwndBottom (front
// or back of the window's band), kHwndTopMost (into the topmost band, in
// front of it) or kHwndNoTopMost (out of the band, in front of every window
// that is not topmost; a window not in the band stays where it is). The
// window moves to (x, y) unless kSwpNoMove is given, takes the size cx by cy
// unless kSwpNoSize is given, keeps its z-order place with kSwpNoZOrder and
// becomes the active window unless kSwpNoActivate is given. Returns false,
// with the reason in errno (GetLastError on Windows), when `window` is not a
// window.
bool SetWindowPos(WindowHandle window, WindowHandle insert_after, int x, int y,
                  int cx, int cy, unsigned flags);

// One top-level window, destroyed with the object. It is created hidden, not
// topmost and not active, in front of every window that is not topmost.
class Window {
 public:
  static Status Create(const std::string& title, const WindowRect& bounds,
                       std::unique_ptr<Window>* window);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowHandle handle() const;

  // What the desktop says of the window now.
  bool IsTopMost() const;
  WindowRect Bounds() const;
  // Whether this window stands in front of `other` in the z-order.
  bool IsInFrontOf(const Window& other) const;
  bool IsActive() const;

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace terazi

#endif  // TERAZI_PLATFORM_DESKTOP_WINDOW_H_
