#include <windows.h>

#include <array>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>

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

// Whether `bytes` read back as `wide`, unit for byte. A name's few units
// are read back on the stack.
bool ReadsBackAs(UINT code_page, const char* bytes, std::wstring_view wide) {
  wchar_t small[64];
  std::wstring large;
  wchar_t* back = small;
  if (wide.size() > std::size(small)) {
    large.resize(wide.size());
    back = &large[0];
  }
  const int n =
      MultiByteToWideChar(code_page, 0, bytes, static_cast<int>(wide.size()),
                          back, static_cast<int>(wide.size()));
  return n == static_cast<int>(wide.size()) &&
         wide == std::wstring_view(back, wide.size());
}

// The one byte for a BMP character, with best fit, or '?' when the code
// page has none or needs more than one byte for it (double-byte and UTF-8
// code pages). Sets `*exact` to false unless the byte reads back as `c`.
char OneByte(UINT code_page, wchar_t c, bool* exact) {
  char buf[8];
  BOOL used_default = FALSE;
  const bool utf8 = code_page == CP_UTF8;
  // UTF-8 accepts no default character.
  const int n =
      WideCharToMultiByte(code_page, 0, &c, 1, buf, sizeof buf,
                          utf8 ? nullptr : "?", utf8 ? nullptr : &used_default);
  if (n != 1 || used_default) {
    *exact = false;
    return '?';
  }
  if (*exact) *exact = ReadsBackAs(code_page, buf, std::wstring_view(&c, 1));
  return buf[0];
}

}  // namespace

bool AppendAnsi(std::u32string_view text, std::string* out) {
  // ASCII is the same bytes in every ANSI code page: most names are written
  // without asking the system anything.
  size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
  const size_t start = out->size();
  out->resize(start + text.size(), '?');
  for (size_t i = 0; i < ascii; ++i) {
    (*out)[start + i] = static_cast<char>(text[i]);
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
  char* const bytes = &(*out)[start + ascii];
  if (IsSingleByte(code_page)) {
    // Without WC_NO_BEST_FIT_CHARS the code page's own best fit gives the
    // closest letter it has (S for Ş in Windows-1252), and the default '?'
    // stands only where it has none. Whether a best fit was taken is told
    // by the bytes read back, not by the default character's flag.
    BOOL used_default = FALSE;
    const int n = WideCharToMultiByte(
        code_page, 0, wide.data(), static_cast<int>(wide.size()), bytes,
        static_cast<int>(wide.size()), "?", &used_default);
    if (n == static_cast<int>(wide.size())) {
      return exact && !used_default && ReadsBackAs(code_page, bytes, wide);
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
