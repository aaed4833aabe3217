#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/ui.h"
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

}  // namespace
}  // namespace terazi
