#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/ui.h"
#include "wide_text.h"
#include "window_station.h"

namespace terazi {
namespace {

static_assert(WSF_VISIBLE == kWindowStationVisible,
              "the flag that BoxCanBeSeen reads");

}  // namespace

bool ProcessStationCanBeSeen() {
  USEROBJECTFLAGS flags = {};
  DWORD needed = 0;
  const HWINSTA station = GetProcessWindowStation();
  const bool known = station != nullptr &&
                     GetUserObjectInformationW(station, UOI_FLAGS, &flags,
                                               sizeof flags, &needed) != FALSE;
  return BoxCanBeSeen(known, static_cast<unsigned long>(flags.dwFlags));
}

namespace {

// The window class of BoxOwner, registered once per process.
const wchar_t kOwnerClassName[] = L"TeraziAktarimKutuSahibi";

// The monitor the box opens on: that of the window the user works in (the
// foreground window, often the POS suite's), else the primary monitor.
HMONITOR BoxMonitor() {
  const HWND foreground = GetForegroundWindow();
  if (foreground != nullptr) {
    return MonitorFromWindow(foreground, MONITOR_DEFAULTTOPRIMARY);
  }
  return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

// The owner of the box: a window that is never shown, covering the work
// area of BoxMonitor(). Where an ownerless box opens is the system's choice,
// which no documentation tells; a box with an owner opens on its owner's
// monitor, centred on it whether the system centres it on the owner or on
// the owner's monitor. It is topmost, as the box is: an owned window stands
// above its owner. Destroyed with the object; none (null) without a desktop.
class BoxOwner {
 public:
  BoxOwner() {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(BoxMonitor(), &info)) return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = kOwnerClassName;
    // A second registration in the process fails and the first serves.
    RegisterClassExW(&wc);
    const RECT& work = info.rcWork;
    window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kOwnerClassName,
                              L"", WS_POPUP, work.left, work.top,
                              work.right - work.left, work.bottom - work.top,
                              nullptr, nullptr, instance, nullptr);
  }
  ~BoxOwner() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  BoxOwner(const BoxOwner&) = delete;
  BoxOwner& operator=(const BoxOwner&) = delete;

  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

}  // namespace

void ShowMessage(const std::string& title, const std::string& text,
                 MessageIcon icon) {
  // The run's result is its exit status then; the files are as written.
  if (!ProcessStationCanBeSeen()) return;
  // The box opens on the monitor MessageFitsScreen measured. A box that
  // cannot be shown (no desktop) returns at once; there is nobody to tell.
  // The box is all the user sees of the program, often over a full-screen
  // POS window that may itself be topmost: it comes to the front and stays
  // above such windows, or the user takes a finished run for one that never
  // started. Windows makes the box topmost for either MB_TOPMOST or
  // MB_SYSTEMMODAL (which, with an owner that nobody sees, blocks nothing
  // else); Wine only for the latter.
  const BoxOwner owner;
  UINT style = MB_OK | MB_SETFOREGROUND | MB_TOPMOST | MB_SYSTEMMODAL;
  if (icon == MessageIcon::kError) style |= MB_ICONERROR;
  if (icon == MessageIcon::kWarning) style |= MB_ICONWARNING;
  MessageBoxW(owner.get(), WideFromUtf8(text).c_str(),
              WideFromUtf8(title).c_str(), style);
}

namespace {

// A function that a newer Windows exports, found at run time: an import of
// it would keep the program from starting on Windows 7. Null where the
// module or the function is missing.
template <typename Function>
Function Export(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A DLL of the system folder, loaded by its full path (never from the
// program's folder or the current one, where anybody may put a DLL of that
// name) and freed with the object. Null where that Windows lacks it.
class SystemLibrary {
 public:
  explicit SystemLibrary(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    module_ = LoadLibraryW(path.c_str());
  }
  ~SystemLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;

  HMODULE get() const { return module_; }

 private:
  HMODULE module_ = nullptr;
};

// What the box's size follows on the monitor it opens on: the DPI it is
// drawn at, its font and its frame at that DPI.
struct BoxMetrics {
  int dpi = 96;
  NONCLIENTMETRICSW nonclient = {};
  int frame = 0;  // title bar and frame, top and bottom together
};

int FrameHeight(int caption, int fixed_frame, int edge, int padded_border) {
  return caption + 2 * (fixed_frame + edge + padded_border);
}

// The box's metrics where the system draws it at the system DPI, fixed at
// sign-in: Windows 7 and 8, a program that is system-aware, and per-monitor
// v1 (Windows 8.1, Windows 10 1607), whose box the system does not scale.
bool SystemMetrics(BoxMetrics* out) {
  out->nonclient.cbSize = sizeof out->nonclient;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof out->nonclient,
                             &out->nonclient, 0)) {
    return false;
  }
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return false;
  out->dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  out->frame = FrameHeight(
      GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CYFIXEDFRAME),
      GetSystemMetrics(SM_CYEDGE), GetSystemMetrics(SM_CXPADDEDBORDER));
  return true;
}

// The box's metrics at `monitor`'s own DPI, where the thread runs
// PerMonitorV2 (Windows 10 1703 and later): its box is drawn at the DPI of
// the monitor it opens on, which the user may have changed since signing in,
// or which another monitor has of its own. False where the thread runs
// otherwise (on Windows 10 1607 the functions exist, yet the box is drawn at
// the system DPI) or the system lacks a function.
bool MonitorMetrics(HMONITOR monitor, BoxMetrics* out) {
  using GetContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
  using ContextsEqual =
      BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
  using GetDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  using ParametersForDpi = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
  using MetricForDpi = int(WINAPI*)(int, UINT);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const auto get_context =
      Export<GetContext>(user32, "GetThreadDpiAwarenessContext");
  const auto contexts_equal =
      Export<ContextsEqual>(user32, "AreDpiAwarenessContextsEqual");
  if (get_context == nullptr || contexts_equal == nullptr ||
      !contexts_equal(get_context(),
                      DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
    return false;
  }
  const auto parameters =
      Export<ParametersForDpi>(user32, "SystemParametersInfoForDpi");
  const auto metric = Export<MetricForDpi>(user32, "GetSystemMetricsForDpi");
  const SystemLibrary shcore(L"shcore.dll");
  const auto get_dpi = Export<GetDpi>(shcore.get(), "GetDpiForMonitor");
  if (parameters == nullptr || metric == nullptr || get_dpi == nullptr) {
    return false;
  }
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  UINT dpi_x = 0;
  UINT dpi_y = 0;
  if (FAILED(get_dpi(monitor, kEffectiveDpi, &dpi_x, &dpi_y)) || dpi_y == 0) {
    return false;
  }
  out->dpi = static_cast<int>(dpi_y);
  out->nonclient.cbSize = sizeof out->nonclient;
  if (!parameters(SPI_GETNONCLIENTMETRICS, sizeof out->nonclient,
                  &out->nonclient, 0, dpi_y)) {
    return false;
  }
  out->frame =
      FrameHeight(metric(SM_CYCAPTION, dpi_y), metric(SM_CYFIXEDFRAME, dpi_y),
                  metric(SM_CYEDGE, dpi_y), metric(SM_CXPADDEDBORDER, dpi_y));
  return true;
}

// The screen's device context with the message font selected, given back
// and deleted at the end of the scope.
class MessageFontContext {
 public:
  explicit MessageFontContext(const LOGFONTW& font)
      : dc_(GetDC(nullptr)), font_(CreateFontIndirectW(&font)) {
    if (dc_ != nullptr && font_ != nullptr) old_ = SelectObject(dc_, font_);
  }
  ~MessageFontContext() {
    if (old_ != nullptr) SelectObject(dc_, old_);
    if (font_ != nullptr) DeleteObject(font_);
    if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
  }
  MessageFontContext(const MessageFontContext&) = delete;
  MessageFontContext& operator=(const MessageFontContext&) = delete;

  HDC dc() const { return old_ != nullptr ? dc_ : nullptr; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

bool MessageFitsScreen(const std::string& text) {
  const HMONITOR monitor = BoxMonitor();
  MONITORINFO screen = {};
  screen.cbSize = sizeof screen;
  BoxMetrics box_metrics;
  if (!GetMonitorInfoW(monitor, &screen) ||
      (!MonitorMetrics(monitor, &box_metrics) &&
       !SystemMetrics(&box_metrics))) {
    return true;  // nothing to measure by: the box as it comes
  }
  const RECT& work = screen.rcWork;
  const int dpi = box_metrics.dpi;
  const MessageFontContext context(box_metrics.nonclient.lfMessageFont);
  if (context.dc() == nullptr) return true;
  TEXTMETRICW font = {};
  GetTextMetricsW(context.dc(), &font);
  const int line = font.tmHeight + font.tmExternalLeading;
  const int screen_width = screen.rcMonitor.right - screen.rcMonitor.left;
  // The box wraps its text wider than the narrower of half the monitor and
  // 360 pixels at 96 dpi, less its icon and margins, on Windows and on Wine
  // (whose box is 388 pixels wide at most on an 800 x 600 screen): measured
  // at that width, the text takes at least as many lines as in the box.
  const int icon = MulDiv(32 + 3 * 11, dpi, 96);
  const int width = std::min(screen_width / 2, MulDiv(360, dpi, 96)) - icon;
  RECT measured = {0, 0, std::max(width, 100), 0};
  const std::wstring wide = WideFromUtf8(text);
  DrawTextW(context.dc(), wide.c_str(), static_cast<int>(wide.size()),
            &measured,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT);
  // Title bar and frame, then above the text a margin, below it a margin,
  // the button (about two lines) and the margin under it: six lines and a
  // little, more than either system gives them.
  const int box =
      measured.bottom + box_metrics.frame + 6 * line + MulDiv(16, dpi, 96);
  // Centred on the monitor or on its work area: the room is that of the
  // first, the smaller.
  const int centre = (static_cast<int>(screen.rcMonitor.top) +
                      static_cast<int>(screen.rcMonitor.bottom)) /
                     2;
  const int room = 2 * std::min(centre - static_cast<int>(work.top),
                                static_cast<int>(work.bottom) - centre);
  return box <= room;
}

void ShowUsage(const std::string& title, const std::string& text) {
  ShowMessage(title, text, MessageIcon::kError);
}

}  // namespace terazi
