#include <windows.h>

#include <string>

#include "platform/ui.h"
#include "wide_text.h"

namespace terazi {
namespace {

static_assert(WSF_VISIBLE == kWindowStationVisible,
              "the flag that BoxCanBeSeen reads");

bool ProcessStationCanBeSeen() {
  USEROBJECTFLAGS flags = {};
  DWORD needed = 0;
  const HWINSTA station = GetProcessWindowStation();
  const bool known = station != nullptr &&
                     GetUserObjectInformationW(station, UOI_FLAGS, &flags,
                                               sizeof flags, &needed) != FALSE;
  return BoxCanBeSeen(known, static_cast<unsigned long>(flags.dwFlags));
}

}  // namespace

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

void ShowUsage(const std::string& title, const std::string& text) {
  ShowMessage(title, text, MessageIcon::kError);
}

}  // namespace terazi
