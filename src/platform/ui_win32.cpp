#include <windows.h>

#include <string>

#include "platform/ui.h"
#include "wide_text.h"

namespace terazi {

void ShowMessage(const std::string& title, const std::string& text,
                 MessageIcon icon) {
  // No owner window: the program has none. A box that cannot be shown (no
  // desktop) returns at once; there is nobody to tell.
  UINT style = MB_OK;
  if (icon == MessageIcon::kError) style |= MB_ICONERROR;
  if (icon == MessageIcon::kWarning) style |= MB_ICONWARNING;
  MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromUtf8(title).c_str(),
              style);
}

void ShowUsage(const std::string& title, const std::string& text) {
  ShowMessage(title, text, MessageIcon::kError);
}

}  // namespace terazi
