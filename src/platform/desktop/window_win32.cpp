/*
 * Backs Window with real Win32 windows. Create registers the window class once, turns the UTF-8
 * title into UTF-16 and creates an overlapped window, whose HWND the Impl holds until the
 * destructor destroys it. SetWindowPos passes straight to user32. The queries ask the system: the
 * extended style for topmost, the window rectangle for bounds, and the chain of windows behind
 * this one for IsInFrontOf.
 */
#include <windows.h>

#include <memory>
#include <string>

#include "platform/desktop/window.h"
#include "platform/unicode.h"
#include "platform/win32_error.h"

namespace terazi {

struct Window::Impl {
  HWND hwnd = nullptr;
};

namespace {

constexpr wchar_t kClassName[] = L"TeraziWindow";

HWND Hwnd(WindowHandle h) { return static_cast<HWND>(h); }

// Registers the program's window class once; the error of the first attempt
// is kept for every later one.
Status RegisterWindowClass() {
  // A function-local static initializer runs once, so registration is attempted once and its
  // Status is returned on every later call.
  static const Status registered = [] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClassName;
    // A class already registered under this name counts as registered.
    if (RegisterClassExW(&wc) == 0 &&
        GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return LastErrorStatus("RegisterClassExW");
    }
    return Status();
  }();
  return registered;
}

}  // namespace

bool SetWindowPos(WindowHandle window, WindowHandle insert_after, int x, int y,
                  int cx, int cy, unsigned flags) {
  return ::SetWindowPos(Hwnd(window), Hwnd(insert_after), x, y, cx, cy,
                        flags) != FALSE;
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() {
  if (impl_->hwnd != nullptr) DestroyWindow(impl_->hwnd);
}

Status Window::Create(const std::string& title, const WindowRect& bounds,
                      std::unique_ptr<Window>* window) {
  Status s = RegisterWindowClass();
  if (!s.ok()) return s;
  const std::u16string wide_title = Utf8ToUtf16(title);
  auto impl = std::make_unique<Impl>();
  // WS_OVERLAPPEDWINDOW lacks WS_VISIBLE, so the window starts hidden.
  impl->hwnd = CreateWindowExW(
      0, kClassName, reinterpret_cast<const wchar_t*>(wide_title.c_str()),
      WS_OVERLAPPEDWINDOW, bounds.x, bounds.y, bounds.width, bounds.height,
      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (impl->hwnd == nullptr) return LastErrorStatus("CreateWindowExW");
  window->reset(new Window(std::move(impl)));
  return Status();
}

WindowHandle Window::handle() const { return impl_->hwnd; }

bool Window::IsTopMost() const {
  return (GetWindowLongPtrW(impl_->hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

WindowRect Window::Bounds() const {
  RECT r = {};
  GetWindowRect(impl_->hwnd, &r);
  // RECT holds edges, so the width and height are the differences of opposite edges.
  return WindowRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool Window::IsInFrontOf(const Window& other) const {
  // GW_HWNDNEXT steps to windows further back, so finding `other` on this walk means this window
  // is in front of it.
  for (HWND h = GetWindow(impl_->hwnd, GW_HWNDNEXT); h != nullptr;
       h = GetWindow(h, GW_HWNDNEXT)) {
    if (h == other.impl_->hwnd) return true;
  }
  return false;
}

bool Window::IsActive() const { return GetActiveWindow() == impl_->hwnd; }

}  // namespace terazi
