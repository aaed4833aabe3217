#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "testing/import_patch.h"
#include "wide_text.h"

namespace terazi {
namespace {

// What the user saw of one message box.
struct SeenBox {
  int boxes = 0;
  std::string title;
  std::string text;
  bool has_ok = false;
  bool has_cancel = false;
  bool has_icon = false;
  HICON icon = nullptr;
  bool foreground = false;
  bool topmost = false;
  bool above_other = false;  // above SeenBox::other in the z-order
  RECT rect = {};            // the box's window on the screen
  RECT button = {};          // its OK button's
  bool owned = false;        // it has an owner window
  bool owner_visible = false;
  RECT owner = {};  // its owner's window on the screen
  HWND other = nullptr;
};

SeenBox* g_seen = nullptr;
HWND g_box = nullptr;

std::string WindowText(HWND h) {
  wchar_t buf[1024] = {0};
  GetWindowTextW(h, buf, 1024);
  return Utf8FromWide(buf);
}

// True when `upper` comes before `lower` among the top-level windows, which
// GetWindow lists from the top of the z-order down.
bool IsAbove(HWND upper, HWND lower) {
  for (HWND h = GetTopWindow(nullptr); h != nullptr;
       h = GetWindow(h, GW_HWNDNEXT)) {
    if (h == upper) return true;
    if (h == lower) return false;
  }
  return false;
}

// Reads the box once it is up on the screen (Wine activates it while it is
// still being filled in when it is system-modal), then presses its OK
// button.
void CALLBACK ReadShownBox(HWND /*window*/, UINT /*message*/, UINT_PTR timer,
                           DWORD /*time*/) {
  const HWND h = g_box;
  if (h == nullptr || !IsWindowVisible(h)) return;
  KillTimer(nullptr, timer);
  g_seen->title = WindowText(h);
  wchar_t text[1024] = {0};
  GetDlgItemTextW(h, 0xFFFF, text, 1024);
  g_seen->text = Utf8FromWide(text);
  g_seen->has_ok = GetDlgItem(h, IDOK) != nullptr;
  GetWindowRect(h, &g_seen->rect);
  if (g_seen->has_ok) GetWindowRect(GetDlgItem(h, IDOK), &g_seen->button);
  g_seen->has_cancel = GetDlgItem(h, IDCANCEL) != nullptr;
  if (const HWND owner = GetWindow(h, GW_OWNER)) {
    g_seen->owned = true;
    g_seen->owner_visible = IsWindowVisible(owner) != FALSE;
    GetWindowRect(owner, &g_seen->owner);
  }
  // The icon is a static control: id 20 on Windows, 0x440 in Wine.
  for (int id : {20, 0x440}) {
    const HWND icon = GetDlgItem(h, id);
    const LRESULT held =
        icon != nullptr ? SendMessageW(icon, STM_GETICON, 0, 0) : 0;
    if (held != 0) {
      g_seen->has_icon = true;
      g_seen->icon = reinterpret_cast<HICON>(held);
    }
  }
  g_seen->foreground = GetForegroundWindow() == h;
  g_seen->topmost = (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  g_seen->above_other = g_seen->other != nullptr && IsAbove(h, g_seen->other);
  PostMessageW(h, WM_COMMAND, IDOK, 0);
}

// Notes the message box as it comes up; ReadShownBox reads it.
LRESULT CALLBACK CbtHook(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    const HWND h = reinterpret_cast<HWND>(wparam);
    wchar_t cls[32] = {0};
    GetClassNameW(h, cls, 32);
    if (std::wstring(cls) == L"#32770" && g_seen != nullptr && h != g_box) {
      g_box = h;
      ++g_seen->boxes;
      // The box's own modal loop dispatches the timer.
      SetTimer(nullptr, 0, 20, ReadShownBox);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

SeenBox Show(const std::string& title, const std::string& text,
             MessageIcon icon, HWND other = nullptr) {
  SeenBox seen;
  seen.other = other;
  g_seen = &seen;
  g_box = nullptr;
  const HHOOK hook =
      SetWindowsHookExW(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
  EXPECT_NE(hook, nullptr);
  ShowMessage(title, text, icon);
  UnhookWindowsHookEx(hook);
  g_seen = nullptr;
  g_box = nullptr;
  return seen;
}

// A full-screen, topmost window that has the keyboard, as a POS suite's
// window may be when the program is started from a shortcut beside it.
class PosWindow {
 public:
  PosWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TeraziTestPosWindow";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(
        WS_EX_TOPMOST, wc.lpszClassName, L"POS", WS_POPUP | WS_VISIBLE, 0, 0,
        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
        nullptr, wc.hInstance, nullptr);
    if (window_ != nullptr) SetForegroundWindow(window_);
  }
  ~PosWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  PosWindow(const PosWindow&) = delete;
  PosWindow& operator=(const PosWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

TEST(UiWin32Test, CompletionMessageHasOkOnlyNoIconAndTheTitle) {
  const std::string text =
      "TERAZİ DOSYANIZ C:\\aktar\\  klasorunde oluşturuldu.Terazi "
      "programından terazinize yolayabilirsiniz";
  const SeenBox seen = Show("Terazi Aktarım", text, MessageIcon::kNone);
  EXPECT_EQ(seen.boxes, 1);
  EXPECT_EQ(seen.title, "Terazi Aktarım");
  EXPECT_EQ(seen.text, text);
  EXPECT_TRUE(seen.has_ok);
  EXPECT_FALSE(seen.has_cancel);
  EXPECT_FALSE(seen.has_icon);
  EXPECT_TRUE(seen.foreground);
  EXPECT_TRUE(seen.topmost);
  // Its owner, which nobody sees, covers the work area of the one monitor.
  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_TRUE(seen.owned);
  EXPECT_FALSE(seen.owner_visible);
  EXPECT_TRUE(EqualRect(&seen.owner, &work))
      << seen.owner.left << "," << seen.owner.top << " " << seen.owner.right
      << "," << seen.owner.bottom;
}

TEST(UiWin32Test, ErrorMessageHasTheErrorIcon) {
  const std::string text = "Error In WriteList\r\r53 - File not found";
  const SeenBox seen = Show("Error", text, MessageIcon::kError);
  EXPECT_EQ(seen.boxes, 1);
  EXPECT_EQ(seen.title, "Error");
  EXPECT_EQ(seen.text, text);
  EXPECT_TRUE(seen.has_ok);
  EXPECT_FALSE(seen.has_cancel);
  EXPECT_TRUE(seen.has_icon);
  // The system's shared icons: LoadIcon gives the very handle the box shows.
  EXPECT_EQ(seen.icon, LoadIconA(nullptr, IDI_ERROR));
  EXPECT_TRUE(seen.foreground);
  EXPECT_TRUE(seen.topmost);
}

TEST(UiWin32Test, WarningMessageHasTheWarningIcon) {
  const std::string text =
      "TERAZİ DOSYANIZ C:\\aktar\\  klasorunde oluşturuldu.Terazi "
      "programından terazinize yolayabilirsiniz\n\n"
      "1 ürün terazi dosyalarına yazılamadı:\n"
      "Çay (barkod \"0001\"): fiyat yok";
  const SeenBox seen = Show("Terazi Aktarım", text, MessageIcon::kWarning);
  EXPECT_EQ(seen.boxes, 1);
  EXPECT_EQ(seen.title, "Terazi Aktarım");
  EXPECT_EQ(seen.text, text);
  EXPECT_TRUE(seen.has_ok);
  EXPECT_FALSE(seen.has_cancel);
  EXPECT_TRUE(seen.has_icon);
  EXPECT_EQ(seen.icon, LoadIconA(nullptr, IDI_WARNING));
  EXPECT_NE(seen.icon, LoadIconA(nullptr, IDI_ERROR));
  EXPECT_TRUE(seen.foreground);
  EXPECT_TRUE(seen.topmost);
}

// The box opens over a topmost full-screen window that had the keyboard: it
// takes the keyboard and stands above that window, so the user sees it.
TEST(UiWin32Test, BoxComesAboveATopmostWindowThatHadTheKeyboard) {
  for (MessageIcon icon :
       {MessageIcon::kNone, MessageIcon::kWarning, MessageIcon::kError}) {
    SCOPED_TRACE(static_cast<int>(icon));
    PosWindow pos;
    ASSERT_NE(pos.get(), nullptr);
    ASSERT_EQ(GetForegroundWindow(), pos.get());
    const SeenBox seen = Show("Terazi Aktarım", "Bitti", icon, pos.get());
    EXPECT_EQ(seen.boxes, 1);
    EXPECT_TRUE(seen.foreground);
    EXPECT_TRUE(seen.topmost);
    EXPECT_TRUE(seen.above_other);
  }
}

// The user's own window station, where the tests run, is visible: the box
// comes up.
TEST(UiWin32Test, BoxIsShownOnAVisibleWindowStation) {
  USEROBJECTFLAGS flags = {};
  DWORD needed = 0;
  ASSERT_TRUE(GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS,
                                        &flags, sizeof flags, &needed));
  ASSERT_TRUE(flags.dwFlags & WSF_VISIBLE);
  EXPECT_EQ(Show("Terazi Aktarım", "Bitti", MessageIcon::kNone).boxes, 1);
}

// A window station of its own, as a task that runs whether the user is logged
// on or not gets one: it lacks WSF_VISIBLE, so no box, and ShowMessage
// returns without anyone pressing a key.
TEST(UiWin32Test, NoBoxOnAWindowStationNobodySees) {
  const HWINSTA own = GetProcessWindowStation();
  const HWINSTA hidden = CreateWindowStationW(L"terazi-test-hidden", 0,
                                              WINSTA_ALL_ACCESS, nullptr);
  ASSERT_NE(hidden, nullptr) << GetLastError();
  USEROBJECTFLAGS flags = {};
  DWORD needed = 0;
  ASSERT_TRUE(GetUserObjectInformationW(hidden, UOI_FLAGS, &flags, sizeof flags,
                                        &needed));
  ASSERT_FALSE(flags.dwFlags & WSF_VISIBLE);
  ASSERT_TRUE(SetProcessWindowStation(hidden));
  SeenBox seen[3];
  int i = 0;
  for (MessageIcon icon :
       {MessageIcon::kNone, MessageIcon::kWarning, MessageIcon::kError}) {
    seen[i++] = Show("Terazi Aktarım", "Bitti", icon);
  }
  SetProcessWindowStation(own);
  CloseWindowStation(hidden);
  for (const SeenBox& s : seen) EXPECT_EQ(s.boxes, 0);
  // Back on the visible station the box comes up again.
  EXPECT_EQ(Show("Terazi Aktarım", "Bitti", MessageIcon::kNone).boxes, 1);
}

// Whatever MessageFitsScreen accepts comes up inside the work area, its
// button too, measured on the box itself; and it accepts boxes of at least
// half the work area's height, so that the lists are not cut for nothing.
TEST(UiWin32Test, ABoxThatFitsLiesInsideTheWorkArea) {
  RECT work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  const std::string line =
      "Karışık Izgara Tabağı Özel Büyük Boy Porsiyon (barkod \"9001\"): "
      "fiyat terazi alanına sığmıyor (yalnız TERAZI.txt dosyasında eksik)";
  long tallest_fitting = 0;
  bool one_too_tall = false;
  for (int lines : {1, 5, 10, 15, 20, 25, 30, 40, 60}) {
    std::string text = "Başlık";
    for (int i = 0; i < lines; ++i) text += "\n" + line;
    const bool fits = MessageFitsScreen(text);
    const SeenBox seen = Show("Terazi Aktarım", text, MessageIcon::kWarning);
    ASSERT_EQ(seen.boxes, 1) << lines;
    const RECT& r = seen.rect;
    if (!fits) {
      one_too_tall = true;
      continue;
    }
    EXPECT_TRUE(r.left >= work.left && r.top >= work.top &&
                r.right <= work.right && r.bottom <= work.bottom)
        << lines << " lines: box " << r.left << "," << r.top << " " << r.right
        << "," << r.bottom << ", work area " << work.right << "x"
        << work.bottom;
    EXPECT_TRUE(seen.has_ok && seen.button.top >= r.top &&
                seen.button.bottom <= r.bottom)
        << lines;
    if (r.bottom - r.top > tallest_fitting) tallest_fitting = r.bottom - r.top;
  }
  EXPECT_TRUE(one_too_tall) << "60 long lines fit the screen";
  EXPECT_GE(tallest_fitting * 2, work.bottom - work.top);
}

// A Windows with one or two monitors side by side, each of its own size and
// DPI, the foreground window on one of them, as its calls answer: the
// monitor calls of user32, the screen's size and work area that user32 gives
// of the primary monitor, and the DPI functions that a Windows 8.1 or 10
// exports, found through GetProcAddress (shcore's through LoadLibraryW).
// The system DPI, fixed at sign-in, is Wine's own.
struct FakeMonitor {
  RECT monitor;
  RECT work;
  UINT dpi;
};

enum class DpiFunctions {
  kNone,          // Windows 7: none of them
  kPerMonitorV1,  // Windows 10 1607: all there, the thread per-monitor v1
  kPerMonitorV2,  // Windows 10 1703 and later, the program's manifest
};

struct FakeDisplay {
  std::vector<FakeMonitor> monitors;  // the first is the primary
  int foreground = 0;                 // the foreground window's monitor
  DpiFunctions functions = DpiFunctions::kPerMonitorV2;
};

// What the code under test asked for.
struct AskedOf {
  std::vector<std::wstring> libraries;  // LoadLibraryW's paths
  std::vector<int> dpi_monitors;        // GetDpiForMonitor's monitors
  std::vector<UINT> metric_dpis;        // the DPIs metrics were asked at
};

const FakeDisplay* g_display = nullptr;
AskedOf* g_asked = nullptr;

// The handles this Windows gives; a foreground window nobody can reach.
HMONITOR MonitorHandle(size_t i) {
  return reinterpret_cast<HMONITOR>(static_cast<INT_PTR>(0x7f10 + i));
}
int MonitorIndex(HMONITOR h) {
  const INT_PTR i = reinterpret_cast<INT_PTR>(h) - 0x7f10;
  return i >= 0 && i < static_cast<INT_PTR>(g_display->monitors.size())
             ? static_cast<int>(i)
             : -1;
}
const HWND kForegroundWindow = reinterpret_cast<HWND>(0x7f20);
// The thread's context as Windows hands it: not one of the constants, only
// equal to one through AreDpiAwarenessContextsEqual.
const DPI_AWARENESS_CONTEXT kThreadV1 =
    reinterpret_cast<DPI_AWARENESS_CONTEXT>(0x7f31);
const DPI_AWARENESS_CONTEXT kThreadV2 =
    reinterpret_cast<DPI_AWARENESS_CONTEXT>(0x7f32);

using GetSystemMetricsFn = decltype(&GetSystemMetrics);
using SystemParametersInfoWFn = decltype(&SystemParametersInfoW);
using GetProcAddressFn = decltype(&GetProcAddress);
using LoadLibraryWFn = decltype(&LoadLibraryW);
GetSystemMetricsFn g_system_metrics = nullptr;
SystemParametersInfoWFn g_system_parameters = nullptr;
GetProcAddressFn g_get_proc_address = nullptr;
LoadLibraryWFn g_load_library = nullptr;

int SystemDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

HWND WINAPI FakeGetForegroundWindow() { return kForegroundWindow; }

HMONITOR WINAPI FakeMonitorFromWindow(HWND window, DWORD /*flags*/) {
  return MonitorHandle(window == kForegroundWindow ? g_display->foreground : 0);
}

HMONITOR WINAPI FakeMonitorFromPoint(POINT point, DWORD /*flags*/) {
  for (size_t i = 0; i < g_display->monitors.size(); ++i) {
    if (PtInRect(&g_display->monitors[i].monitor, point)) {
      return MonitorHandle(i);
    }
  }
  return MonitorHandle(0);
}

BOOL WINAPI FakeGetMonitorInfoW(HMONITOR h, LPMONITORINFO info) {
  const int i = MonitorIndex(h);
  if (i < 0 || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  info->rcMonitor = g_display->monitors[i].monitor;
  info->rcWork = g_display->monitors[i].work;
  info->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

int WINAPI FakeGetSystemMetrics(int index) {
  const RECT& primary = g_display->monitors[0].monitor;
  if (index == SM_CXSCREEN) return primary.right - primary.left;
  if (index == SM_CYSCREEN) return primary.bottom - primary.top;
  return g_system_metrics(index);
}

BOOL WINAPI FakeSystemParametersInfoW(UINT action, UINT param, void* value,
                                      UINT ini) {
  if (action == SPI_GETWORKAREA) {
    *static_cast<RECT*>(value) = g_display->monitors[0].work;
    return TRUE;
  }
  return g_system_parameters(action, param, value, ini);
}

DPI_AWARENESS_CONTEXT WINAPI FakeGetThreadDpiAwarenessContext() {
  return g_display->functions == DpiFunctions::kPerMonitorV2 ? kThreadV2
                                                             : kThreadV1;
}

BOOL WINAPI FakeAreDpiAwarenessContextsEqual(DPI_AWARENESS_CONTEXT a,
                                             DPI_AWARENESS_CONTEXT b) {
  auto awareness = [](DPI_AWARENESS_CONTEXT c) {
    if (c == kThreadV2) return DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2;
    if (c == kThreadV1) return DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE;
    return c;
  };
  return awareness(a) == awareness(b);
}

HRESULT WINAPI FakeGetDpiForMonitor(HMONITOR h, int type, UINT* x, UINT* y) {
  const int i = MonitorIndex(h);
  if (i < 0 || type != 0 /* MDT_EFFECTIVE_DPI */) return E_INVALIDARG;
  g_asked->dpi_monitors.push_back(i);
  *x = *y = g_display->monitors[i].dpi;
  return S_OK;
}

// The system's metrics scaled to `dpi`, as Windows scales them.
int WINAPI FakeGetSystemMetricsForDpi(int index, UINT dpi) {
  g_asked->metric_dpis.push_back(dpi);
  return MulDiv(g_system_metrics(index), static_cast<int>(dpi), SystemDpi());
}

BOOL WINAPI FakeSystemParametersInfoForDpi(UINT action, UINT param, void* value,
                                           UINT ini, UINT dpi) {
  g_asked->metric_dpis.push_back(dpi);
  if (action != SPI_GETNONCLIENTMETRICS ||
      !g_system_parameters(action, param, value, ini)) {
    return FALSE;
  }
  auto* m = static_cast<NONCLIENTMETRICSW*>(value);
  const int system = SystemDpi();
  auto scale = [&](auto* v) { *v = MulDiv(*v, static_cast<int>(dpi), system); };
  for (LOGFONTW* font : {&m->lfCaptionFont, &m->lfSmCaptionFont, &m->lfMenuFont,
                         &m->lfStatusFont, &m->lfMessageFont}) {
    scale(&font->lfHeight);
    scale(&font->lfWidth);
  }
  for (int* v : {&m->iBorderWidth, &m->iScrollWidth, &m->iScrollHeight,
                 &m->iCaptionWidth, &m->iCaptionHeight, &m->iSmCaptionWidth,
                 &m->iSmCaptionHeight, &m->iMenuWidth, &m->iMenuHeight,
                 &m->iPaddedBorderWidth}) {
    scale(v);
  }
  return TRUE;
}

FARPROC WINAPI FakeGetProcAddress(HMODULE module, LPCSTR name) {
  struct Function {
    const char* name;
    void* fake;
  };
  const Function functions[] = {
      {"GetThreadDpiAwarenessContext",
       reinterpret_cast<void*>(&FakeGetThreadDpiAwarenessContext)},
      {"AreDpiAwarenessContextsEqual",
       reinterpret_cast<void*>(&FakeAreDpiAwarenessContextsEqual)},
      {"GetDpiForMonitor", reinterpret_cast<void*>(&FakeGetDpiForMonitor)},
      {"SystemParametersInfoForDpi",
       reinterpret_cast<void*>(&FakeSystemParametersInfoForDpi)},
      {"GetSystemMetricsForDpi",
       reinterpret_cast<void*>(&FakeGetSystemMetricsForDpi)},
  };
  if (!IS_INTRESOURCE(name)) {
    for (const Function& f : functions) {
      if (std::strcmp(name, f.name) != 0) continue;
      if (g_display->functions == DpiFunctions::kNone) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
      }
      return reinterpret_cast<FARPROC>(f.fake);
    }
  }
  return g_get_proc_address(module, name);
}

// shcore.dll is Windows 8.1's: Windows 7 has none.
HMODULE WINAPI FakeLoadLibraryW(LPCWSTR path) {
  g_asked->libraries.push_back(path);
  const std::wstring name(path);
  const std::wstring shcore = L"shcore.dll";
  if (g_display->functions == DpiFunctions::kNone &&
      name.size() >= shcore.size() &&
      _wcsicmp(name.c_str() + name.size() - shcore.size(), shcore.c_str()) ==
          0) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return g_load_library(path);
}

// Gives `display`'s answers for as long as it lives.
class FakeDisplayScope {
 public:
  explicit FakeDisplayScope(const FakeDisplay& display)
      : foreground_("user32.dll", "GetForegroundWindow",
                    reinterpret_cast<void*>(&FakeGetForegroundWindow)),
        from_window_("user32.dll", "MonitorFromWindow",
                     reinterpret_cast<void*>(&FakeMonitorFromWindow)),
        from_point_("user32.dll", "MonitorFromPoint",
                    reinterpret_cast<void*>(&FakeMonitorFromPoint)),
        info_("user32.dll", "GetMonitorInfoW",
              reinterpret_cast<void*>(&FakeGetMonitorInfoW)),
        metrics_("user32.dll", "GetSystemMetrics",
                 reinterpret_cast<void*>(&FakeGetSystemMetrics)),
        parameters_("user32.dll", "SystemParametersInfoW",
                    reinterpret_cast<void*>(&FakeSystemParametersInfoW)),
        proc_("kernel32.dll", "GetProcAddress",
              reinterpret_cast<void*>(&FakeGetProcAddress)),
        library_("kernel32.dll", "LoadLibraryW",
                 reinterpret_cast<void*>(&FakeLoadLibraryW)) {
    g_display = &display;
    g_asked = &asked_;
    g_system_metrics =
        reinterpret_cast<GetSystemMetricsFn>(metrics_.original());
    g_system_parameters =
        reinterpret_cast<SystemParametersInfoWFn>(parameters_.original());
    g_get_proc_address = reinterpret_cast<GetProcAddressFn>(proc_.original());
    g_load_library = reinterpret_cast<LoadLibraryWFn>(library_.original());
  }
  ~FakeDisplayScope() {
    g_display = nullptr;
    g_asked = nullptr;
  }
  FakeDisplayScope(const FakeDisplayScope&) = delete;
  FakeDisplayScope& operator=(const FakeDisplayScope&) = delete;

  bool ok() const {
    return foreground_.ok() && from_window_.ok() && from_point_.ok() &&
           info_.ok() && metrics_.ok() && parameters_.ok() && proc_.ok() &&
           library_.ok();
  }
  const AskedOf& asked() const { return asked_; }

 private:
  AskedOf asked_;
  ImportPatch foreground_, from_window_, from_point_, info_, metrics_,
      parameters_, proc_, library_;
};

// A monitor of `width` x `height` at `left`, its taskbar (40 pixels at 96
// dpi) at the bottom when `taskbar`.
FakeMonitor Monitor(int left, int width, int height, UINT dpi,
                    bool taskbar = true) {
  const int bar = taskbar ? MulDiv(40, static_cast<int>(dpi), 96) : 0;
  return {{left, 0, left + width, height},
          {left, 0, left + width, height - bar},
          dpi};
}

const char kListLine[] =
    "Karışık Izgara Tabağı Özel Büyük Boy Porsiyon (barkod \"9001\"): "
    "fiyat terazi alanına sığmıyor (yalnız TERAZI.txt dosyasında eksik)";

std::string MessageOfLines(int lines) {
  std::string text = "Başlık";
  for (int i = 0; i < lines; ++i) text += "\n" + std::string(kListLine);
  return text;
}

// The most list lines of a message that MessageFitsScreen lets through on
// `display`: what the message's lists are cut to. Also what was asked of the
// system while measuring.
struct Fitted {
  int lines = 0;
  AskedOf asked;
};

Fitted MostLinesThatFit(const FakeDisplay& display) {
  FakeDisplayScope scope(display);
  EXPECT_TRUE(scope.ok());
  Fitted fitted;
  while (fitted.lines < 500 &&
         MessageFitsScreen(MessageOfLines(fitted.lines + 1))) {
    ++fitted.lines;
  }
  fitted.asked = scope.asked();
  return fitted;
}

std::wstring SystemFolderShcore() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length) + L"\\shcore.dll";
}

// The user set the scale from 100 % to 150 % without signing out: the system
// DPI is still the sign-in's, the monitor's is 144, and a PerMonitorV2
// program's box is drawn at 144: its font, its frame and its wrapping width
// are half as large again, and so fewer lines fit. The monitor's DPI comes
// from shcore.dll of the system folder, never from the program's.
TEST(UiWin32Test, BoxIsMeasuredAtTheDpiOfItsMonitor) {
  ASSERT_EQ(SystemDpi(), 96);
  FakeDisplay at_96;
  at_96.monitors = {Monitor(0, 1920, 1080, 96)};
  FakeDisplay at_144;
  at_144.monitors = {Monitor(0, 1920, 1080, 144)};
  const Fitted small = MostLinesThatFit(at_96);
  const Fitted large = MostLinesThatFit(at_144);
  EXPECT_GE(small.lines, 10);
  // Measured as the box is drawn: its frame, margins and button grow as
  // its lines do, and little more than half as many lines fit (12 of 22
  // under Wine's font).
  EXPECT_LT(large.lines, small.lines);
  EXPECT_GE(large.lines * 10, small.lines * 4) << large.lines;
  EXPECT_LE(large.lines * 10, small.lines * 8) << large.lines;
  ASSERT_FALSE(large.asked.dpi_monitors.empty());
  for (int monitor : large.asked.dpi_monitors) EXPECT_EQ(monitor, 0);
  for (UINT dpi : large.asked.metric_dpis) EXPECT_EQ(dpi, 144u);
  ASSERT_FALSE(large.asked.libraries.empty());
  for (const std::wstring& path : large.asked.libraries) {
    EXPECT_EQ(_wcsicmp(path.c_str(), SystemFolderShcore().c_str()), 0)
        << Utf8FromWide(path.c_str());
  }
}

// A second monitor of 800 x 600 beside a 1920 x 1080 primary, the
// foreground window on it: the box opens there, under an owner window on
// its work area, and is measured by its work area, on a Windows 7 without
// any of the DPI functions as on a Windows 10 with them.
TEST(UiWin32Test, BoxOpensOnTheForegroundWindowsMonitorAndFitsIt) {
  for (DpiFunctions functions :
       {DpiFunctions::kNone, DpiFunctions::kPerMonitorV2}) {
    SCOPED_TRACE(static_cast<int>(functions));
    FakeDisplay primary_only;
    primary_only.functions = functions;
    primary_only.monitors = {Monitor(0, 1920, 1080, 96)};
    FakeDisplay on_second = primary_only;
    on_second.monitors.push_back(Monitor(1920, 800, 600, 96, false));
    on_second.foreground = 1;
    FakeDisplay on_first = on_second;
    on_first.foreground = 0;
    FakeDisplay small_alone = primary_only;
    small_alone.monitors = {Monitor(0, 800, 600, 96, false)};

    const Fitted second = MostLinesThatFit(on_second);
    EXPECT_EQ(second.lines, MostLinesThatFit(small_alone).lines);
    EXPECT_LT(second.lines, MostLinesThatFit(on_first).lines);
    EXPECT_EQ(MostLinesThatFit(on_first).lines,
              MostLinesThatFit(primary_only).lines);
    if (functions == DpiFunctions::kPerMonitorV2) {
      ASSERT_FALSE(second.asked.dpi_monitors.empty());
      for (int monitor : second.asked.dpi_monitors) EXPECT_EQ(monitor, 1);
    } else {
      EXPECT_TRUE(second.asked.dpi_monitors.empty());
    }

    // The box itself: its owner, hidden, covers the second monitor's work
    // area (Wine puts the box by its own monitors, which this test does not
    // reach; Windows by the owner's).
    SeenBox seen;
    {
      FakeDisplayScope scope(on_second);
      ASSERT_TRUE(scope.ok());
      seen = Show("Terazi Aktarım", MessageOfLines(second.lines),
                  MessageIcon::kWarning);
    }
    EXPECT_EQ(seen.boxes, 1);
    EXPECT_TRUE(seen.owned);
    EXPECT_FALSE(seen.owner_visible);
    const RECT work = on_second.monitors[1].work;
    EXPECT_TRUE(EqualRect(&seen.owner, &work))
        << seen.owner.left << "," << seen.owner.top << " " << seen.owner.right
        << "," << seen.owner.bottom;
    EXPECT_TRUE(seen.topmost);
  }
}

// Windows 10 1607: the DPI functions exist, but the thread runs per-monitor
// v1 (the manifest's PerMonitorV2 is unknown there), and the system draws
// the box at the system DPI even on a monitor of 144 dpi: measured so, on
// the work area of the monitor the box opens on.
TEST(UiWin32Test, BoxOfAPerMonitorV1ThreadIsMeasuredAtTheSystemDpi) {
  ASSERT_EQ(SystemDpi(), 96);
  FakeDisplay v1;
  v1.functions = DpiFunctions::kPerMonitorV1;
  v1.monitors = {Monitor(0, 1920, 1080, 96), Monitor(1920, 1280, 720, 144)};
  v1.foreground = 1;
  FakeDisplay v2_at_96 = v1;
  v2_at_96.functions = DpiFunctions::kPerMonitorV2;
  v2_at_96.monitors[1].dpi = 96;
  FakeDisplay v2_at_144 = v1;
  v2_at_144.functions = DpiFunctions::kPerMonitorV2;
  FakeDisplay v1_on_primary = v1;
  v1_on_primary.foreground = 0;

  const Fitted fitted = MostLinesThatFit(v1);
  EXPECT_TRUE(fitted.asked.metric_dpis.empty());
  EXPECT_EQ(fitted.lines, MostLinesThatFit(v2_at_96).lines);
  EXPECT_GT(fitted.lines, MostLinesThatFit(v2_at_144).lines);
  EXPECT_LT(fitted.lines, MostLinesThatFit(v1_on_primary).lines);
}

}  // namespace
}  // namespace terazi
