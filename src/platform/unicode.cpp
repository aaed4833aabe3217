/*
 * Converts text between UTF-8, UTF-16 and UTF-32 code points. The UTF-8↔UTF-16 conversions go
 * through a u32string of code points. Decoders turn each malformed sequence into U+FFFD, and
 * encoders pass every code point through Valid first, so no conversion fails. Past the leading run
 * of non-surrogate units, counting, measuring, decoding and appending UTF-16 all step with
 * NextUtf16CodePoint, so they agree unit for unit.
 */
#include "platform/unicode.h"

#include <algorithm>

namespace terazi {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Code points that UTF-8 and UTF-16 cannot carry are replaced on output.
char32_t Valid(char32_t c) {
  return (c > 0x10FFFF || IsSurrogate(c)) ? kReplacement : c;
}

}  // namespace

char* PutUtf8(char32_t c, char* at) {
  c = Valid(c);
  // The value range picks the 1 to 4 byte form; for example U+00E7 gives 0xC0|3 = C3, then
  // 0x80|0x27 = A7.
  if (c < 0x80) {
    *at++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *at++ = static_cast<char>(0xC0 | (c >> 6));
    *at++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *at++ = static_cast<char>(0xE0 | (c >> 12));
    *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *at++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *at++ = static_cast<char>(0xF0 | (c >> 18));
    *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *at++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return at;
}

void AppendUtf8(char32_t c, std::string* out) {
  char bytes[4];
  // PutUtf8 returns one past the last byte written, so the difference is the length of 1 to 4
  // bytes.
  out->append(bytes, static_cast<size_t>(PutUtf8(c, bytes) - bytes));
}

std::u32string Utf8ToU32(std::string_view text) {
  std::u32string out;
  // Each code point, including each U+FFFD, consumes at least one byte, so text.size() bounds the
  // output.
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    int extra;
    char32_t c;
    char32_t min;
    if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, min = 0x10000;
    } else {
      // A stray continuation byte, or a lead of 0xF8 and above, starts no sequence and alone
      // becomes U+FFFD.
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    int k = 1;
    // Stops early at the end of the text or at a byte that is not 10xxxxxx; k <= extra afterwards
    // marks the sequence truncated.
    for (; k <= extra && i + k < n; ++k) {
      const unsigned char cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) break;
      c = (c << 6) | (cont & 0x3F);
    }
    // The min check rejects overlong forms: C0 AF decodes to 0x2F, which is below 0x80. Leads F4
    // to F7 can build values above 0x10FFFF.
    if (k <= extra || c < min || c > 0x10FFFF || IsSurrogate(c)) {
      out.push_back(kReplacement);
      i += k;  // skip the lead and the continuation bytes that were read
      continue;
    }
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

std::string U32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendUtf8(c, &out);
  return out;
}

// A surrogate pair is one code point, a lone surrogate U+FFFD.
char32_t NextUtf16CodePoint(std::u16string_view text, size_t* i) {
  const char16_t u = text[(*i)++];
  if (u < 0xD800 || u > 0xDFFF) return u;
  if (u <= 0xDBFF && *i < text.size() && text[*i] >= 0xDC00 &&
      text[*i] <= 0xDFFF) {
    // For example, D83C DF55 gives 0x10000 + (0x3C << 10) + 0x355 = U+1F355.
    return 0x10000 + ((char32_t(u) - 0xD800) << 10) +
           (char32_t(text[(*i)++]) - 0xDC00);
  }
  // A lone surrogate consumes only its own unit, so the unit after it is decoded on the next call.
  return kReplacement;
}

size_t Utf16CodePoints(std::u16string_view text) {
  // (u & 0xF800) == 0xD800 holds exactly for surrogates; each unit before the first one is one
  // character.
  size_t chars = 0;
  while (chars < text.size() && (text[chars] & 0xF800) != 0xD800) ++chars;
  for (size_t i = chars; i < text.size(); ++chars) NextUtf16CodePoint(text, &i);
  return chars;
}

size_t Utf16UnitsOf(std::u16string_view text, size_t chars) {
  size_t i = 0;
  for (size_t k = 0; k < chars && i < text.size(); ++k)
    NextUtf16CodePoint(text, &i);
  return i;
}

size_t DecodeUtf16(std::u16string_view text, size_t chars, char32_t* out) {
  // Up to the first surrogate, nearly always the whole text, a unit is a
  // character.
  const size_t plain = std::min(text.size(), chars);
  // out needs room for min(chars, text.size()) code points.
  size_t k = 0;
  for (; k < plain && (text[k] & 0xF800) != 0xD800; ++k) out[k] = text[k];
  for (size_t i = k; k < chars && i < text.size(); ++k) {
    out[k] = NextUtf16CodePoint(text, &i);
  }
  return k;
}

void AppendUtf16AsU32(std::u16string_view text, std::u32string* out) {
  // Room for the most code points the text can hold, cut to those written.
  const size_t start = out->size();
  out->resize(start + text.size());
  out->resize(start + DecodeUtf16(text, text.size(), out->data() + start));
}

std::u32string Utf16ToU32(std::u16string_view text) {
  std::u32string out;
  out.reserve(text.size());
  AppendUtf16AsU32(text, &out);
  return out;
}

std::u16string U32ToUtf16(std::u32string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    c = Valid(c);
    // U+1F355 minus 0x10000 is 0xF355, giving D800+0x3C = D83C and DC00+0x355 = DF55.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  return U32ToUtf16(Utf8ToU32(text));
}

std::string Utf16ToUtf8(std::u16string_view text) {
  return U32ToUtf8(Utf16ToU32(text));
}

}  // namespace terazi
