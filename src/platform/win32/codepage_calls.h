// The system calls that decide the code page of the 8-bit text on Windows.
// They can be replaced, so that the tests give the answers of systems that
// the test machine is not (a UTF-8 ANSI code page with a legacy one behind
// it) and the code that runs there is the code they test.
#ifndef TERAZI_PLATFORM_WIN32_CODEPAGE_CALLS_H_
#define TERAZI_PLATFORM_WIN32_CODEPAGE_CALLS_H_

#include <windows.h>

namespace terazi {

struct CodePageCalls {
  UINT(WINAPI* get_acp)();
  int(WINAPI* get_locale_info_ex)(LPCWSTR locale, LCTYPE type, LPWSTR data,
                                  int size);
};

// From now on the code page is asked of `calls` (nullptr: of the system
// itself) and chosen again. Not while another thread converts text.
void UseCodePageCalls(const CodePageCalls* calls);

// The code page of AppendAnsi and DecodeAnsi: ChooseFileCodePage on the
// answers of GetACP and, when that is UTF-8, of GetLocaleInfoEx for the user
// locale's LOCALE_IUSEUTF8LEGACYACP. Asked once and kept: Windows fixes the
// ANSI code page for the life of a process.
UINT AnsiCodePage();

}  // namespace terazi

#endif  // TERAZI_PLATFORM_WIN32_CODEPAGE_CALLS_H_
