#include <algorithm>

#include "platform/codepage.h"
#include "platform/codepage_1254.h"

namespace terazi {
namespace {

// Code point -> byte for the Basic Multilingual Plane as Windows converts it
// to Windows-1254, best fit included, made at compile time: 0 where Windows
// writes the default character (only U+0000 maps to byte 0). Written out
// rather than asked of the system's converter at run time, which loaded
// converter modules and filled tables at the start of every run, and which
// knows no best fit.
struct FromUnicode {
  unsigned char bytes[0x10000];
};

constexpr FromUnicode MakeFromUnicode() {
  FromUnicode t{};
  for (int b = 0; b < 0x80; ++b) t.bytes[b] = static_cast<unsigned char>(b);
  for (const BestFit& f : kWindows1254BestFit) t.bytes[f.unit] = f.byte;
  for (unsigned char b : kWindows1254ControlBytes) t.bytes[b] = b;
  for (int b = 0x80; b < 0x100; ++b) {
    const char32_t c = kWindows1254HighHalf[b - 0x80];
    if (c != 0xFFFD) t.bytes[c] = static_cast<unsigned char>(b);
  }
  return t;
}

constexpr FromUnicode kFromUnicode = MakeFromUnicode();

// Whether byte `b`, written for the character `c` at or above 0x80, reads
// back as `c`; a best fit's byte reads back as another character.
bool ReadsBackAs(unsigned char b, char32_t c) {
  return b >= 0x80 ? kWindows1254HighHalf[b - 0x80] == c || c == b : false;
}

}  // namespace

unsigned AnsiCodePage() { return kTurkishAnsiCodePage; }

bool WriteAnsi(std::u32string_view text, char* out) {
  bool exact = true;
  for (size_t i = 0; i < text.size(); ++i) {
    // ASCII, most of any menu text, is the same bytes in Windows-1254.
    const char32_t c = text[i];
    if (c < 0x80) {
      out[i] = static_cast<char>(c);
    } else {
      const unsigned char b = c < 0x10000 ? kFromUnicode.bytes[c] : 0;
      out[i] = b != 0 ? static_cast<char>(b) : '?';
      exact = exact && ReadsBackAs(b, c);
    }
  }
  return exact;
}

std::u32string DecodeAnsi(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (char b : bytes) {
    const unsigned char u = static_cast<unsigned char>(b);
    out.push_back(u < 0x80 ? char32_t{u} : kWindows1254HighHalf[u - 0x80]);
  }
  return out;
}

}  // namespace terazi
