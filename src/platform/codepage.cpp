/*
 * Holds the code-page parts shared by every platform: appending ANSI bytes, and choosing the
 * files' code page.
 */
#include "platform/codepage.h"

namespace terazi {
namespace {

constexpr unsigned kUtf8CodePage = 65001;

}  // namespace

bool AppendAnsi(std::u32string_view text, std::string* out) {
  const size_t start = out->size();
  // Grows `out` by one byte per code point and lets WriteAnsi fill that tail, so the bytes already
  // in `out` are kept.
  out->resize(start + text.size());
  return WriteAnsi(text, &(*out)[start]);
}

unsigned ChooseFileCodePage(unsigned system_ansi_code_page,
                            unsigned legacy_ansi_code_page) {
  if (system_ansi_code_page != kUtf8CodePage) return system_ansi_code_page;
  if (legacy_ansi_code_page == 0 || legacy_ansi_code_page == kUtf8CodePage) {
    return kTurkishAnsiCodePage;
  }
  return legacy_ansi_code_page;
}

}  // namespace terazi
