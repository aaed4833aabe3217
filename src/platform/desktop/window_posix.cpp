/*
 * Models the desktop in this process's memory for platforms without Win32. One process-wide
 * Desktop holds the windows' front-to-back z-order and the active window. Each Window owns its
 * DesktopWindow, whose address is also its handle. Create inserts a new window where the
 * non-topmost band starts. SetWindowPos finds the window by handle, takes it out and puts it back
 * at the index its insert-after value picks; the destructor erases it and clears activation. Every
 * topmost window stays ahead of every other one, which BandStart relies on.
 */
#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/window.h"

namespace terazi {

namespace {

// A window of the desktop model; its address is the window's handle.
struct DesktopWindow {
  std::string title;
  WindowRect bounds;
  // This flag must agree with the window's place in z_order: topmost windows come first.
  bool topmost = false;
};

// The desktop of this process: its windows front to back, the topmost band
// first, and the active window.
struct Desktop {
  std::vector<DesktopWindow*> z_order;
  DesktopWindow* active = nullptr;
};

Desktop& TheDesktop() {
  // A function-local static is built on first use and shared by every window of the process.
  static Desktop desktop;
  return desktop;
}

// A handle is matched by address against the listed windows only, so a destroyed window's handle
// is no longer found.
DesktopWindow* Find(WindowHandle handle) {
  Desktop& d = TheDesktop();
  for (DesktopWindow* w : d.z_order) {
    if (w == handle) return w;
  }
  return nullptr;
}

// The z-order index where the band of windows that are not topmost starts.
size_t BandStart() {
  const std::vector<DesktopWindow*>& z = TheDesktop().z_order;
  size_t i = 0;
  while (i < z.size() && z[i]->topmost) ++i;
  return i;
}

// Returns z.size() when `w` is not listed.
size_t IndexOf(const DesktopWindow* w) {
  const std::vector<DesktopWindow*>& z = TheDesktop().z_order;
  return static_cast<size_t>(std::find(z.begin(), z.end(), w) - z.begin());
}

void Remove(DesktopWindow* w) {
  std::vector<DesktopWindow*>& z = TheDesktop().z_order;
  // `w` must be in the z-order.
  z.erase(z.begin() + static_cast<long>(IndexOf(w)));
}

void InsertAt(DesktopWindow* w, size_t index) {
  std::vector<DesktopWindow*>& z = TheDesktop().z_order;
  // The index is clamped to the size, so any larger index appends at the back.
  z.insert(z.begin() + static_cast<long>(std::min(index, z.size())), w);
}

}  // namespace

struct Window::Impl {
  DesktopWindow window;
};

bool SetWindowPos(WindowHandle window, WindowHandle insert_after, int x, int y,
                  int cx, int cy, unsigned flags) {
  DesktopWindow* w = Find(window);
  if (w == nullptr) {
    // EBADF is the reason left in errno for a handle that names no window.
    errno = EBADF;
    return false;
  }
  if (!(flags & kSwpNoZOrder)) {
    DesktopWindow* before = nullptr;
    // Any insert-after value other than the four special ones must be a listed window, or the call
    // fails before anything changes.
    if (insert_after != kHwndTopMost && insert_after != kHwndNoTopMost &&
        insert_after != kHwndTop && insert_after != kHwndBottom) {
      before = Find(insert_after);
      if (before == nullptr) {
        errno = EBADF;
        return false;
      }
    }
    // The window leaves its place first, so that the bands are counted
    // without it.
    if (before != w && (insert_after != kHwndNoTopMost || w->topmost)) {
      Remove(w);
      if (insert_after == kHwndTopMost) {
        w->topmost = true;
        InsertAt(w, 0);
      } else if (insert_after == kHwndNoTopMost) {
        w->topmost = false;
        InsertAt(w, BandStart());
      } else if (insert_after == kHwndTop) {
        // kHwndTop keeps the band: the window goes to the front of the topmost band, or to where
        // the other band starts.
        InsertAt(w, w->topmost ? 0 : BandStart());
      } else if (insert_after == kHwndBottom) {
        w->topmost = false;
        // Going to the bottom also takes the window out of the topmost band.
        InsertAt(w, TheDesktop().z_order.size());
      } else {
        // The window joins the band of the window it goes behind.
        w->topmost = before->topmost;
        // `before`'s index is taken after the removal, so `w` lands right behind it. Example:
        // a(topmost) c b, with c placed behind a, becomes a b after the removal, then a c b with c
        // topmost.
        InsertAt(w, IndexOf(before) + 1);
      }
    }
  }
  if (!(flags & kSwpNoMove)) {
    w->bounds.x = x;
    w->bounds.y = y;
  }
  if (!(flags & kSwpNoSize)) {
    // A negative size is stored as 0.
    w->bounds.width = std::max(cx, 0);
    w->bounds.height = std::max(cy, 0);
  }
  if (!(flags & kSwpNoActivate)) TheDesktop().active = w;
  return true;
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
  Desktop& d = TheDesktop();
  DesktopWindow* w = &impl_->window;
  // The window is erased from the z-order, so its handle stops resolving in Find.
  d.z_order.erase(d.z_order.begin() + static_cast<long>(IndexOf(w)));
  if (d.active == w) d.active = nullptr;
}

Status Window::Create(const std::string& title, const WindowRect& bounds,
                      std::unique_ptr<Window>* window) {
  auto impl = std::make_unique<Impl>();
  impl->window.title = title;
  impl->window.bounds = bounds;
  std::vector<DesktopWindow*>& z = TheDesktop().z_order;
  // A new window goes behind every topmost window and in front of all the others.
  z.insert(z.begin() + static_cast<long>(BandStart()), &impl->window);
  window->reset(new Window(std::move(impl)));
  return Status();
}

WindowHandle Window::handle() const { return &impl_->window; }

bool Window::IsTopMost() const { return impl_->window.topmost; }

WindowRect Window::Bounds() const { return impl_->window.bounds; }

bool Window::IsInFrontOf(const Window& other) const {
  return IndexOf(&impl_->window) < IndexOf(&other.impl_->window);
}

bool Window::IsActive() const { return TheDesktop().active == &impl_->window; }

}  // namespace terazi
