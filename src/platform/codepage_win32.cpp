#include <windows.h>

#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include "codepage_calls.h"
#include "platform/codepage.h"

namespace terazi {
namespace {

// Windows 10 version 2004 and later; older systems' headers lack it, and
// older systems fail the call with ERROR_INVALID_FLAGS.
constexpr LCTYPE kLegacyAnsiCodePage = 0x00000666;  // LOCALE_IUSEUTF8LEGACYACP

const CodePageCalls kSystemCalls = {&GetACP, &GetLocaleInfoEx};
std::atomic<const CodePageCalls*> g_calls{&kSystemCalls};
std::atomic<UINT> g_code_page{0};  // 0 until chosen

UINT ChooseFromSystem(const CodePageCalls& calls) {
  const UINT system = calls.get_acp();
  DWORD legacy = 0;
  if (system == CP_UTF8 &&
      calls.get_locale_info_ex(LOCALE_NAME_USER_DEFAULT,
                               kLegacyAnsiCodePage | LOCALE_RETURN_NUMBER,
                               reinterpret_cast<LPWSTR>(&legacy),
                               sizeof legacy / sizeof(WCHAR)) == 0) {
    legacy = 0;
  }
  return ChooseFileCodePage(system, legacy);
}

// True when every character of the code page is one byte, so that a whole
// text can go through one WideCharToMultiByte call, unit for byte.
bool IsSingleByte(UINT code_page) {
  CPINFO info;
  return code_page != CP_UTF8 && GetCPInfo(code_page, &info) &&
         info.MaxCharSize == 1;
}

// The one byte for a BMP character, or '?' when the code page has none or
// needs more than one byte for it (double-byte and UTF-8 code pages).
char OneByte(UINT code_page, wchar_t c) {
  char buf[8];
  BOOL used_default = FALSE;
  const bool utf8 = code_page == CP_UTF8;
  // UTF-8 accepts neither flags nor a default character.
  const int n = WideCharToMultiByte(
      code_page, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, &c, 1, buf, sizeof buf,
      utf8 ? nullptr : "?", utf8 ? nullptr : &used_default);
  if (n != 1 || used_default) return '?';
  return buf[0];
}

}  // namespace

void AppendAnsi(std::u32string_view text, std::string* out) {
  // One UTF-16 unit per code point: characters outside the BMP (a surrogate
  // pair in UTF-16) and lone surrogates become '?' here, so that each stays
  // one byte and fixed-width fields keep their width.
  std::wstring wide(text.size(), L'?');
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c < 0x10000 && !(c >= 0xD800 && c <= 0xDFFF)) {
      wide[i] = static_cast<wchar_t>(c);
    }
  }
  const UINT code_page = AnsiCodePage();
  const size_t start = out->size();
  out->resize(start + wide.size(), '?');
  if (wide.empty()) return;
  if (IsSingleByte(code_page)) {
    // Without best fit a missing character becomes the default '?', never a
    // look-alike such as I for İ.
    const int n =
        WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(),
                            static_cast<int>(wide.size()), &(*out)[start],
                            static_cast<int>(wide.size()), "?", nullptr);
    if (n == static_cast<int>(wide.size())) return;
  }
  for (size_t i = 0; i < wide.size(); ++i) {
    (*out)[start + i] = OneByte(code_page, wide[i]);
  }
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

void UseCodePageCalls(const CodePageCalls* calls) {
  g_calls.store(calls != nullptr ? calls : &kSystemCalls);
  g_code_page.store(0);
}

UINT AnsiCodePage() {
  UINT code_page = g_code_page.load(std::memory_order_relaxed);
  if (code_page == 0) {
    // Two threads may both choose; they choose the same.
    code_page = ChooseFromSystem(*g_calls.load());
    g_code_page.store(code_page, std::memory_order_relaxed);
  }
  return code_page;
}

}  // namespace terazi
