#include <windows.h>

#include <array>
#include <mutex>
#include <string>

#include "platform/codepage.h"

namespace terazi {
namespace {

// Windows 10 version 2004 and later; older systems' headers lack it, and
// older systems fail the call with ERROR_INVALID_FLAGS.
constexpr LCTYPE kLegacyAnsiCodePage = 0x00000666;  // LOCALE_IUSEUTF8LEGACYACP

// True when every character of the code page is one byte, so that a whole
// text can go through one WideCharToMultiByte call, unit for byte.
bool IsSingleByte(UINT code_page) {
  CPINFO info;
  return code_page != CP_UTF8 && GetCPInfo(code_page, &info) &&
         info.MaxCharSize == 1;
}

// How a whole text went through a single-byte code page.
enum class Converted { kFailed, kWhole, kBestFit };

// Converts `wide` into `bytes`, one byte per unit. The code page's exact
// bytes are asked for first (WC_NO_BEST_FIT_CHARS makes every other
// character the default '?' and says so), which is the one pass a name the
// code page writes whole costs; only then is the text converted again with
// the code page's own best fit, the closest letter it has (S for Ş in
// Windows-1252), and '?' only where it has none.
Converted ConvertSingleByte(UINT code_page, const std::wstring& wide,
                            char* bytes) {
  const int size = static_cast<int>(wide.size());
  BOOL used_default = FALSE;
  if (WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                          bytes, size, "?", &used_default) != size) {
    return Converted::kFailed;
  }
  if (!used_default) return Converted::kWhole;
  if (WideCharToMultiByte(code_page, 0, wide.data(), size, bytes, size, "?",
                          nullptr) != size) {
    return Converted::kFailed;
  }
  return Converted::kBestFit;
}

// The one byte for a BMP character, exact or the code page's best fit, or
// '?' when the code page has none or needs more than one byte for it
// (double-byte and UTF-8 code pages). Sets `*exact` to false unless the
// byte is the character's own.
char OneByte(UINT code_page, wchar_t c, bool* exact) {
  char buf[8];
  if (code_page == CP_UTF8) {
    // UTF-8 takes neither flags nor a default character, and writes no
    // character but ASCII in one byte.
    *exact = false;
    return '?';
  }
  for (DWORD flags : {DWORD{WC_NO_BEST_FIT_CHARS}, DWORD{0}}) {
    BOOL used_default = FALSE;
    const int n = WideCharToMultiByte(code_page, flags, &c, 1, buf, sizeof buf,
                                      "?", &used_default);
    if (n == 1 && !used_default) return buf[0];
    *exact = false;
  }
  return '?';
}

}  // namespace

bool WriteAnsi(std::u32string_view text, char* out) {
  // ASCII is the same bytes in every ANSI code page: most names are written
  // without asking the system anything.
  size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80) {
    out[ascii] = static_cast<char>(text[ascii]);
    ++ascii;
  }
  if (ascii == text.size()) return true;
  // One UTF-16 unit per code point: characters outside the BMP (a surrogate
  // pair in UTF-16) and lone surrogates become '?' here, so that each stays
  // one byte and fixed-width fields keep their width.
  text.remove_prefix(ascii);
  bool exact = true;
  std::wstring wide(text.size(), L'?');
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c < 0x10000 && !(c >= 0xD800 && c <= 0xDFFF)) {
      wide[i] = static_cast<wchar_t>(c);
    } else {
      exact = false;
    }
  }
  const UINT code_page = AnsiCodePage();
  char* const bytes = out + ascii;
  if (IsSingleByte(code_page)) {
    const Converted converted = ConvertSingleByte(code_page, wide, bytes);
    if (converted != Converted::kFailed) {
      return exact && converted == Converted::kWhole;
    }
  }
  for (size_t i = 0; i < wide.size(); ++i) {
    bytes[i] = OneByte(code_page, wide[i], &exact);
  }
  return exact;
}

std::u32string DecodeAnsi(std::string_view bytes) {
  // Byte -> character, made once per code page. A byte that is no character
  // by itself (an undefined one, a lead byte) is U+FFFD.
  static std::mutex mutex;
  static UINT table_code_page = 0;
  static std::array<char32_t, 256> table;
  const UINT code_page = AnsiCodePage();
  std::lock_guard<std::mutex> lock(mutex);
  if (table_code_page != code_page) {
    for (int b = 0; b < 256; ++b) {
      const char in = static_cast<char>(b);
      wchar_t w[2];
      const int n =
          MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, &in, 1, w, 2);
      table[b] = n == 1 ? static_cast<char32_t>(w[0]) : 0xFFFD;
    }
    table_code_page = code_page;
  }
  std::u32string out;
  out.reserve(bytes.size());
  for (char b : bytes) out.push_back(table[static_cast<unsigned char>(b)]);
  return out;
}

unsigned AnsiCodePage() {
  // Asked at each call rather than kept: GetACP only reads what the process
  // was started with, and the locale is asked only on a UTF-8 system.
  const UINT system = GetACP();
  DWORD legacy = 0;
  if (system == CP_UTF8 &&
      GetLocaleInfoEx(LOCALE_NAME_SYSTEM_DEFAULT,
                      kLegacyAnsiCodePage | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<LPWSTR>(&legacy),
                      sizeof legacy / sizeof(WCHAR)) == 0) {
    legacy = 0;
  }
  return ChooseFileCodePage(system, legacy);
}

}  // namespace terazi
