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
};

SeenBox* g_seen = nullptr;

std::string WindowText(HWND h) {
  wchar_t buf[1024] = {0};
  GetWindowTextW(h, buf, 1024);
  return Utf8FromWide(buf);
}

// Reads the message box as it comes up and presses its OK button.
LRESULT CALLBACK CbtHook(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    const HWND h = reinterpret_cast<HWND>(wparam);
    wchar_t cls[32] = {0};
    GetClassNameW(h, cls, 32);
    if (std::wstring(cls) == L"#32770" && g_seen != nullptr) {
      ++g_seen->boxes;
      g_seen->title = WindowText(h);
      wchar_t text[1024] = {0};
      GetDlgItemTextW(h, 0xFFFF, text, 1024);
      g_seen->text = Utf8FromWide(text);
      g_seen->has_ok = GetDlgItem(h, IDOK) != nullptr;
      g_seen->has_cancel = GetDlgItem(h, IDCANCEL) != nullptr;
      // The icon is a static control: id 20 on Windows, 0x440 in Wine; at
      // activation it is not shown yet, but it holds its icon.
      for (int id : {20, 0x440}) {
        const HWND icon = GetDlgItem(h, id);
        const LRESULT held =
            icon != nullptr ? SendMessageW(icon, STM_GETICON, 0, 0) : 0;
        if (held != 0) {
          g_seen->has_icon = true;
          g_seen->icon = reinterpret_cast<HICON>(held);
        }
      }
      PostMessageW(h, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

SeenBox Show(const std::string& title, const std::string& text,
             MessageIcon icon) {
  SeenBox seen;
  g_seen = &seen;
  const HHOOK hook =
      SetWindowsHookExW(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
  EXPECT_NE(hook, nullptr);
  ShowMessage(title, text, icon);
  UnhookWindowsHookEx(hook);
  g_seen = nullptr;
  return seen;
}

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
}

}  // namespace
}  // namespace terazi
