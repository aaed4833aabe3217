#include <algorithm>

#include "platform/codepage.h"

namespace terazi {
namespace {

// Windows-1254 above ASCII: the code point of each byte from 0x80 on, U+FFFD
// for the bytes the code page leaves undefined (Unicode's mapping of the
// code page, which the system's own converter gives too). Below 0x80 the
// code page is ASCII. Written out rather than asked of the system's
// converter at run time, which loaded converter modules and filled tables
// at the start of every run.
constexpr char32_t kHighHalf[128] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0xFFFD, 0xFFFD,  // 0x88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0xFFFD, 0x0178,  // 0x98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // 0xA0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // 0xA8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // 0xB8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // 0xC0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // 0xC8
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // 0xD0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF,  // 0xD8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // 0xE0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // 0xE8
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // 0xF0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,  // 0xF8
};

// Code point -> byte for the Basic Multilingual Plane, made at compile time:
// 0 where the code page has no such character (only U+0000 maps to byte 0).
struct FromUnicode {
  unsigned char bytes[0x10000];
};

constexpr FromUnicode MakeFromUnicode() {
  FromUnicode t{};
  for (int b = 0; b < 0x80; ++b) t.bytes[b] = static_cast<unsigned char>(b);
  for (int b = 0x80; b < 0x100; ++b) {
    const char32_t c = kHighHalf[b - 0x80];
    if (c != 0xFFFD) t.bytes[c] = static_cast<unsigned char>(b);
  }
  return t;
}

constexpr FromUnicode kFromUnicode = MakeFromUnicode();

}  // namespace

void AppendAnsi(std::u32string_view text, std::string* out) {
  // Converted a piece at a time on the stack and appended, so that the
  // string is not first filled with bytes that are written over at once.
  char piece[128];
  while (!text.empty()) {
    const size_t n = std::min(text.size(), sizeof piece);
    for (size_t i = 0; i < n; ++i) {
      // ASCII, most of any menu text, is the same bytes in Windows-1254.
      const char32_t c = text[i];
      if (c < 0x80) {
        piece[i] = static_cast<char>(c);
      } else {
        const unsigned char b = c < 0x10000 ? kFromUnicode.bytes[c] : 0;
        piece[i] = b != 0 ? static_cast<char>(b) : '?';
      }
    }
    out->append(piece, n);
    text.remove_prefix(n);
  }
}

std::u32string DecodeAnsi(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (char b : bytes) {
    const unsigned char u = static_cast<unsigned char>(b);
    out.push_back(u < 0x80 ? char32_t{u} : kHighHalf[u - 0x80]);
  }
  return out;
}

}  // namespace terazi
