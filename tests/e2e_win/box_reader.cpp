// Reads the program's message box from another process, as what a user sees
// of it: prints "icon: warning", "icon: error" or "icon: none" (by the
// colours on screen where the box shows its icon), then the box's text,
// UTF-8. A box is drawn once it has the keyboard and its icon a moment
// later: a box that has an icon is looked at until the icon is on screen.
// Exit status 1 when no box is found, or its icon never shows.
//
// With --layout it prints instead where the box lies on the screen, one
// "name left top right bottom" line each for the box, the screen's work area
// and the OK button, then "button visible" (or "button hidden"), "dpi N"
// and "foreground yes" (or "no"); with --enter it then presses Enter, as
// the user's keyboard does, for the window in front.
//
// With --progress it reads the program's progress window instead: "topmost
// yes" (or "no"), "foreground <class of the window in front>", "active
// <yes|no>" (whether the progress window is the foreground one), then its
// text; exit status 1 when no such window is visible. With --capture FILE
// it writes the screen to FILE as a 24-bit BMP.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The box's icon control: its id in Windows' and in Wine's box template.
constexpr int kIconIds[] = {20, 0x440};

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return "";
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                    static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      &out[0], n, nullptr, nullptr);
  return out;
}

// How long an icon may take to show, in all: far more than it takes even
// on an emulated CPU under load; only a box that never draws it waits so.
constexpr DWORD kIconWaitMs = 60000;

// The box's icon control, or null when the box shows no icon.
HWND IconOf(HWND box) {
  HWND icon = nullptr;
  for (int id : kIconIds) {
    icon = GetDlgItem(box, id);
    if (icon != nullptr) break;
  }
  if (icon == nullptr || !IsWindowVisible(icon)) return nullptr;
  // The handle is the box's process's own; whether there is one is all
  // that is asked.
  DWORD_PTR shown = 0;
  if (!SendMessageTimeoutW(icon, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 10000,
                           &shown) ||
      shown == 0) {
    return nullptr;
  }
  return icon;
}

// The warning icon is a yellow triangle, the error icon a red disc: the
// colour that most of the icon's coloured pixels have tells them apart.
// Null while neither colour is on screen, the icon not yet drawn.
const char* IconColour(HWND icon) {
  RECT r;
  if (!GetWindowRect(icon, &r)) return nullptr;
  HDC screen = GetDC(nullptr);
  int yellow = 0, red = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = GetPixel(screen, x, y);
      if (c == CLR_INVALID) continue;
      const int cr = GetRValue(c), cg = GetGValue(c), cb = GetBValue(c);
      if (cr > 180 && cg > 150 && cb < 120) {
        ++yellow;
      } else if (cr > 150 && cg < 100 && cb < 100) {
        ++red;
      }
    }
  }
  ReleaseDC(nullptr, screen);
  if (yellow == 0 && red == 0) return nullptr;
  return yellow > red ? "warning" : "error";
}

// "none" for a box without an icon; else its colour once it is on screen,
// null when it never shows.
const char* IconKind(HWND box) {
  const HWND icon = IconOf(box);
  if (icon == nullptr) return "none";
  const DWORD start = GetTickCount();
  for (;;) {
    if (const char* kind = IconColour(icon)) return kind;
    if (GetTickCount() - start > kIconWaitMs) return nullptr;
    Sleep(20);
  }
}

void PrintRect(const char* name, const RECT& r) {
  std::printf("%s %ld %ld %ld %ld\n", name, r.left, r.top, r.right, r.bottom);
}

int PrintLayout(HWND box, bool enter) {
  RECT rect, work, button = {};
  GetWindowRect(box, &rect);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const HWND ok = GetDlgItem(box, IDOK) != nullptr ? GetDlgItem(box, IDOK)
                                                   : GetDlgItem(box, IDCANCEL);
  if (ok != nullptr) GetWindowRect(ok, &button);
  PrintRect("box", rect);
  PrintRect("work", work);
  PrintRect("button", button);
  std::printf("button %s\n",
              ok != nullptr && IsWindowVisible(ok) ? "visible" : "hidden");
  HDC screen = GetDC(nullptr);
  std::printf("dpi %d\n", GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  std::printf("foreground %s\n", GetForegroundWindow() == box ? "yes" : "no");
  std::fflush(stdout);
  if (enter) {
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_RETURN;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof keys[0]);
  }
  return 0;
}

// The progress window of the program, found by its class.
int PrintProgress() {
  const HWND window = FindWindowW(L"TeraziAktarimSuruyor", nullptr);
  if (window == nullptr || !IsWindowVisible(window)) {
    std::fputs("no progress window\n", stderr);
    return 1;
  }
  const HWND label = FindWindowExW(window, nullptr, L"STATIC", nullptr);
  std::wstring text(4096, L'\0');
  const int n = label != nullptr ? GetWindowTextW(label, &text[0],
                                                  static_cast<int>(text.size()))
                                 : 0;
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  const HWND front = GetForegroundWindow();
  wchar_t front_class[256] = L"none";
  if (front != nullptr) GetClassNameW(front, front_class, 256);
  const bool topmost =
      (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  _setmode(_fileno(stdout), _O_BINARY);
  const std::string out = std::string("topmost ") + (topmost ? "yes" : "no") +
                          "\nforeground " + Utf8(front_class) + "\nactive " +
                          (front == window ? "yes" : "no") + "\n" + Utf8(text);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

// The screen as a bottom-up 24-bit BMP.
int Capture(const wchar_t* path) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap =
      CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  const DWORD row = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  const DWORD size = row * static_cast<DWORD>(height);
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + size;
  FILE* out = _wfopen(path, L"wb");
  int status = 1;
  if (out != nullptr) {
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
    std::fwrite(bits, 1, size, out);
    status = std::fclose(out) == 0 ? 0 : 1;
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--progress") return PrintProgress();
  if (first == "--capture" && argc > 2) {
    const std::string path = argv[2];
    return Capture(std::wstring(path.begin(), path.end()).c_str());
  }
  const HWND box = FindWindowW(L"#32770", L"Terazi Aktar\u0131m");
  if (box == nullptr) {
    std::fputs("no box\n", stderr);
    return 1;
  }
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--layout" || mode == "--enter") {
    return PrintLayout(box, mode == "--enter");
  }
  std::wstring text(65536, L'\0');
  const UINT n =
      GetDlgItemTextW(box, 0xFFFF, &text[0], static_cast<int>(text.size()));
  text.resize(n);
  const char* icon = IconKind(box);
  if (icon == nullptr) {
    std::fputs("the box's icon never showed\n", stderr);
    return 1;
  }
  _setmode(_fileno(stdout), _O_BINARY);  // "\n" stays one byte
  const std::string out = std::string("icon: ") + icon + "\n" + Utf8(text);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
