#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/progress.h"
#include "system_handle.h"
#include "wide_text.h"
#include "window_station.h"

namespace terazi {
namespace {

// The sign's window class, registered once per process.
const wchar_t kClassName[] = L"TeraziAktarimSuruyor";

LRESULT CALLBACK SignProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  // A click on the sign leaves the keyboard where it was.
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcW(window, message, w, l);
}

// The window: a small topmost window in the middle of the work area, where
// the result box comes after it, with the text in a static control (which
// also lets another program read it). It is never activated: the POS
// window in front keeps the keyboard, and a cashier typing on keeps typing
// into it.
class SignWindow : public ProgressWatch::Sign {
 public:
  explicit SignWindow(const std::string& text)
      : text_(WideFromUtf8(text)),
        wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

  ~SignWindow() override {
    Hide();
    if (font_ != nullptr) DeleteObject(font_);
  }

  void Show() override {
    // Nobody sees a window station without WSF_VISIBLE (a scheduled task,
    // a service): nothing is made there.
    if (window_ != nullptr || !ProcessStationCanBeSeen()) return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SignProc;
    wc.hInstance = instance;
    // The colour of a dialog, which the static control's text stands on.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    // A second registration in the process fails and the first serves.
    RegisterClassExW(&wc);

    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics,
                              0)) {
      font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    }
    RECT text = {0, 0, 0, 0};
    int dpi = 96;
    if (HDC dc = GetDC(nullptr)) {
      const HGDIOBJ old = font_ != nullptr ? SelectObject(dc, font_) : nullptr;
      DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &text,
                DT_CALCRECT | DT_NOPREFIX);
      dpi = GetDeviceCaps(dc, LOGPIXELSY);
      if (old != nullptr) SelectObject(dc, old);
      ReleaseDC(nullptr, dc);
    }
    const int margin = MulDiv(16, dpi, 96);
    RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN),
                 GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int work_width = work.right - work.left;
    const int width = std::min<int>(
        std::max<int>(text.right + 2 * margin, MulDiv(280, dpi, 96)),
        work_width);
    const int height = text.bottom + 2 * margin + 2;
    const int left = work.left + (work_width - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;

    // The title is the first line: what a task list or a screen reader
    // names the window by.
    const std::wstring title = text_.substr(0, text_.find(L'\n'));
    window_ = CreateWindowExW(
        WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kClassName,
        title.c_str(), WS_POPUP | WS_BORDER, left, top, width, height, nullptr,
        nullptr, instance, nullptr);
    // No display (a console session without a desktop): no sign.
    if (window_ == nullptr) return;
    const HWND label = CreateWindowExW(
        0, L"STATIC", text_.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX,
        margin, margin, width - 2 * margin - 2, text.bottom, window_, nullptr,
        instance, nullptr);
    if (label != nullptr && font_ != nullptr) {
      SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateWindow(window_);
  }

  void Hide() override {
    if (window_ == nullptr) return;
    DestroyWindow(window_);
    window_ = nullptr;
  }

  void Wait(std::unique_lock<std::mutex>* lock,
            WatchClock::time_point until) override {
    DWORD ms = INFINITE;
    if (until != WatchClock::time_point::max()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          until - WatchClock::now());
      ms = static_cast<DWORD>(
          std::clamp<long long>(left.count(), 0, 24LL * 3600 * 1000));
    }
    void* event = wake_.get();
    lock->unlock();
    // The window's messages are pumped here: this thread made it, and only
    // this thread's queue receives them.
    MsgWaitForMultipleObjects(
        event != nullptr ? 1 : 0, reinterpret_cast<HANDLE*>(&event), FALSE,
        event != nullptr ? ms : std::min<DWORD>(ms, 50), QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    lock->lock();
  }

  std::function<void()> Waker() override {
    void* event = wake_.get();
    return [event] {
      if (event != nullptr) SetEvent(event);
    };
  }

 private:
  const std::wstring text_;
  UniqueHandle wake_;
  HFONT font_ = nullptr;
  HWND window_ = nullptr;
};

}  // namespace

std::unique_ptr<ProgressWatch::Sign> ProgressWatch::MakeSign() {
  return std::make_unique<SignWindow>(text_);
}

bool ReleaseDriverConnections() { return false; }

void EndProcessNow(int status) {
  // Not ExitProcess: it runs the DLLs' detach handlers, and the driver's
  // may wait for a lock that the run's thread, blocked inside the driver,
  // holds.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  // TerminateProcess of the own process does not return; should it fail,
  // the C runtime's quick exit ends the process without the handlers too.
  _exit(status);
}

}  // namespace terazi
