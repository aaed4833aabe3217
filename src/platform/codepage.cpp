#include "platform/codepage.h"

namespace terazi {
namespace {

constexpr unsigned kUtf8CodePage = 65001;

}  // namespace

unsigned ChooseFileCodePage(unsigned system_ansi_code_page,
                            unsigned legacy_ansi_code_page) {
  if (system_ansi_code_page != kUtf8CodePage) return system_ansi_code_page;
  if (legacy_ansi_code_page == 0 || legacy_ansi_code_page == kUtf8CodePage) {
    return kTurkishAnsiCodePage;
  }
  return legacy_ansi_code_page;
}

}  // namespace terazi
