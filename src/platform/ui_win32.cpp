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

void ShowMessage(const std::string& title, const std::string& text,
                 MessageIcon icon) {
  // The run's result is its exit status then; the files are as written.
  if (!ProcessStationCanBeSeen()) return;
  // No owner window: the program has none. A box that cannot be shown (no
  // desktop) returns at once; there is nobody to tell. The box is all the
  // user sees of the program, often over a full-screen POS window that may
  // itself be topmost: it comes to the front and stays above such windows,
  // or the user takes a finished run for one that never started. Windows
  // makes the box topmost for either MB_TOPMOST or MB_SYSTEMMODAL (which,
  // with no owner window, blocks nothing else); Wine only for the latter.
  UINT style = MB_OK | MB_SETFOREGROUND | MB_TOPMOST | MB_SYSTEMMODAL;
  if (icon == MessageIcon::kError) style |= MB_ICONERROR;
  if (icon == MessageIcon::kWarning) style |= MB_ICONWARNING;
  MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromUtf8(title).c_str(),
              style);
}

namespace {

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
  RECT work;
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) ||
      !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics,
                             0)) {
    return true;  // nothing to measure by: the box as it comes
  }
  const MessageFontContext context(metrics.lfMessageFont);
  if (context.dc() == nullptr) return true;
  TEXTMETRICW font = {};
  GetTextMetricsW(context.dc(), &font);
  const int line = font.tmHeight + font.tmExternalLeading;
  const int dpi = GetDeviceCaps(context.dc(), LOGPIXELSY);
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  // The box wraps its text wider than the narrower of half the screen and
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
  const int frame =
      GetSystemMetrics(SM_CYCAPTION) +
      2 * (GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYEDGE) +
           GetSystemMetrics(SM_CXPADDEDBORDER));
  const int box = measured.bottom + frame + 6 * line + MulDiv(16, dpi, 96);
  // The box is centred on the screen, not on the work area.
  const int centre = screen_height / 2;
  const int room = 2 * std::min(centre - static_cast<int>(work.top),
                                static_cast<int>(work.bottom) - centre);
  return box <= room;
}

void ShowUsage(const std::string& title, const std::string& text) {
  ShowMessage(title, text, MessageIcon::kError);
}

}  // namespace terazi
