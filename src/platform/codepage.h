// 8-bit text in the system's ANSI code page, one byte per character. On
// Windows that is the code page of CP_ACP, or the system locale's code page
// of before UTF-8 when the system's is UTF-8 (see ChooseFileCodePage);
// elsewhere it is Windows-1254, the code page of a Turkish Windows.
#ifndef TERAZI_PLATFORM_CODEPAGE_H_
#define TERAZI_PLATFORM_CODEPAGE_H_

#include <string>
#include <string_view>

namespace terazi {

// Appends exactly one byte per code point of `text`: the character's byte in
// the ANSI code page, or the closest letter the code page has (Windows' own
// best fit: S for Ş in Windows-1252, I for İ), or '?' when it has none.
// Returns true when every character was written exactly, so that the bytes
// read back as `text`; false when a best fit or a '?' stands in for one.
// ASCII is the same bytes in every ANSI code page and costs no look-up.
bool AppendAnsi(std::u32string_view text, std::string* out);

// The same bytes as AppendAnsi, written to `out[0]` to `out[text.size() - 1]`
// instead of appended, for a caller that knows where they go.
bool WriteAnsi(std::u32string_view text, char* out);

// The code points of 8-bit ANSI text, one per byte.
std::u32string DecodeAnsi(std::string_view bytes);

// Windows-1254, the ANSI code page of a Turkish Windows.
constexpr unsigned kTurkishAnsiCodePage = 1254;

// The number of the code page AppendAnsi and DecodeAnsi use: on Windows
// ChooseFileCodePage on the system's answers (GetACP and, when that is
// UTF-8, GetLocaleInfoEx for the system locale's LOCALE_IUSEUTF8LEGACYACP),
// elsewhere kTurkishAnsiCodePage.
unsigned AnsiCodePage();

// The code page of the 8-bit text, from what Windows answers:
// `system_ansi_code_page` (GetACP) as it stands, unless it is UTF-8 (65001,
// which Windows 10 and 11 offer as a beta option), where a Turkish letter
// takes two bytes and the files need one. Then `legacy_ansi_code_page`, the
// system locale's ANSI code page of before UTF-8 (GetLocaleInfoEx with
// LOCALE_IUSEUTF8LEGACYACP for LOCALE_NAME_SYSTEM_DEFAULT: the code page the
// system would have without UTF-8, whatever the user's formats), which
// Windows keeps for programs such as the scale's; when the system gave none (0:
// a Windows before 10 version 2004, or a locale without one), or UTF-8 again,
// Windows-1254.
unsigned ChooseFileCodePage(unsigned system_ansi_code_page,
                            unsigned legacy_ansi_code_page);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_CODEPAGE_H_
