// WriteList's error message box as Windows shows it. A CBT hook on this
// thread notes each dialog box (class #32770) as it is activated; once it is
// shown it is read and its OK button pressed, as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "platform/win32_error.h"
#include "testing/test_files.h"
#include "util/ayarmodul.h"

namespace terazi {
namespace {

struct SeenDialog {
  std::string title;
  std::string text;
  bool has_icon = false;
  bool has_ok = false;
};

std::vector<SeenDialog>* g_seen = nullptr;
HHOOK g_hook = nullptr;

std::string WindowText(HWND h) {
  const int length = GetWindowTextLengthW(h);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(h, &text[0], length + 1)));
  return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

BOOL CALLBACK FindIcon(HWND child, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(child, name, 16);
  if (lstrcmpiW(name, L"Static") == 0 &&
      (GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    *reinterpret_cast<bool*>(found) = true;
  }
  return TRUE;
}

HWND g_pending = nullptr;  // activated, not read yet

// Reads the pending dialog once it is up on the screen (a system-modal
// message box is activated while it is still being filled in) and presses
// its OK button.
void CALLBACK ReadShownDialog(HWND /*window*/, UINT /*message*/, UINT_PTR timer,
                              DWORD /*time*/) {
  const HWND dialog = g_pending;
  if (dialog == nullptr || !IsWindowVisible(dialog) || g_seen == nullptr) {
    return;
  }
  KillTimer(nullptr, timer);
  g_pending = nullptr;
  SeenDialog seen;
  seen.title = WindowText(dialog);
  wchar_t text[1024] = {};
  GetDlgItemTextW(dialog, 0xFFFF, text, 1024);
  const std::wstring wide(text);
  seen.text = Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
  EnumChildWindows(dialog, FindIcon, reinterpret_cast<LPARAM>(&seen.has_icon));
  seen.has_ok = GetDlgItem(dialog, IDOK) != nullptr;
  g_seen->push_back(seen);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

LRESULT CALLBACK WatchDialogs(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && g_seen != nullptr) {
    HWND dialog = reinterpret_cast<HWND>(wparam);
    wchar_t name[16] = {};
    GetClassNameW(dialog, name, 16);
    if (lstrcmpW(name, L"#32770") == 0 && dialog != g_pending) {
      g_pending = dialog;
      // The dialog's own modal loop dispatches the timer.
      SetTimer(nullptr, 0, 20, ReadShownDialog);
    }
  }
  return CallNextHookEx(g_hook, code, wparam, lparam);
}

// Watches the dialogs shown on this thread while it lives.
class DialogWatch {
 public:
  DialogWatch() {
    g_seen = &seen_;
    g_hook =
        SetWindowsHookExW(WH_CBT, WatchDialogs, nullptr, GetCurrentThreadId());
    EXPECT_NE(g_hook, nullptr)
        << LastErrorStatus("SetWindowsHookExW").message();
  }
  ~DialogWatch() {
    if (g_hook != nullptr) UnhookWindowsHookEx(g_hook);
    g_hook = nullptr;
    g_seen = nullptr;
    g_pending = nullptr;
  }
  const std::vector<SeenDialog>& seen() const { return seen_; }

 private:
  std::vector<SeenDialog> seen_;
};

std::unique_ptr<ListBox> ListOf(const char* item) {
  std::unique_ptr<ListBox> list_box;
  const Status s = ListBox::Create(false, &list_box);
  EXPECT_TRUE(s.ok()) << s.message();
  if (list_box) {
    EXPECT_TRUE(list_box->AddItem(item).ok());
  }
  return list_box;
}

TEST(AyarmodulWin32Test, WriteListErrorBoxNamesTheSystemErrorThenWorksAgain) {
  ScratchDir dir;
  std::unique_ptr<ListBox> list_box = ListOf("a");
  ASSERT_TRUE(list_box);
  {
    DialogWatch watch;
    WriteList(*list_box, dir.Path("no such folder/list.txt"));
    ASSERT_EQ(watch.seen().size(), 1u);
    const SeenDialog& box = watch.seen()[0];
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, "Error In WriteList\r\r3 - " + Win32ErrorText(3));
    EXPECT_TRUE(box.has_icon);
    EXPECT_TRUE(box.has_ok);
  }
  EXPECT_FALSE(dir.Exists("no such folder"));
  {
    DialogWatch watch;
    WriteList(*list_box, dir.Path("list.txt"));
    EXPECT_TRUE(watch.seen().empty());
  }
  EXPECT_EQ(dir.Read("list.txt"), "a\r\n");
}

}  // namespace
}  // namespace terazi
