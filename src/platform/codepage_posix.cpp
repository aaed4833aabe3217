#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/codepage.h"

namespace terazi {
namespace {

constexpr const char kAnsiCodePage[] = "CP1254";

// The code page as two tables, made once with iconv: byte -> code point, and
// for the Basic Multilingual Plane code point -> byte (0 where the code page
// has no such character; only U+0000 maps to byte 0).
struct Tables {
  std::array<char32_t, 256> to_unicode{};
  std::array<unsigned char, 0x10000> from_unicode{};
};

const Tables& GetTables() {
  static const Tables tables = [] {
    Tables t;
    iconv_t cd = iconv_open("UTF-32LE", kAnsiCodePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      std::fprintf(stderr, "iconv cannot convert from %s\n", kAnsiCodePage);
      std::abort();
    }
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      unsigned char outbuf[4] = {0, 0, 0, 0};
      char* inp = &in;
      size_t inleft = 1;
      char* outp = reinterpret_cast<char*>(outbuf);
      size_t outleft = sizeof outbuf;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inp, &inleft, &outp, &outleft) ==
              static_cast<size_t>(-1) ||
          outleft != 0) {
        t.to_unicode[b] = 0xFFFD;  // a byte the code page leaves undefined
        continue;
      }
      const char32_t c = outbuf[0] | (outbuf[1] << 8) | (outbuf[2] << 16) |
                         (char32_t(outbuf[3]) << 24);
      t.to_unicode[b] = c;
      if (c < 0x10000 && c != 0)
        t.from_unicode[c] = static_cast<unsigned char>(b);
    }
    iconv_close(cd);
    return t;
  }();
  return tables;
}

}  // namespace

void AppendAnsi(std::u32string_view text, std::string* out) {
  const Tables& t = GetTables();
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
        const unsigned char b = c < 0x10000 ? t.from_unicode[c] : 0;
        piece[i] = b != 0 ? static_cast<char>(b) : '?';
      }
    }
    out->append(piece, n);
    text.remove_prefix(n);
  }
}

std::u32string DecodeAnsi(std::string_view bytes) {
  const Tables& t = GetTables();
  std::u32string out;
  out.reserve(bytes.size());
  for (char b : bytes)
    out.push_back(t.to_unicode[static_cast<unsigned char>(b)]);
  return out;
}

}  // namespace terazi
