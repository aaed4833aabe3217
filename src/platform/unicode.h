// Conversions between the Unicode forms the program meets: UTF-8 (paths,
// messages, settings), UTF-16 (ODBC's SQLWCHAR, Win32, the rows' texts) and
// code points (the code page's conversion and the messages, where one
// character is one code point). Pure functions.
#ifndef TERAZI_PLATFORM_UNICODE_H_
#define TERAZI_PLATFORM_UNICODE_H_

#include <string>
#include <string_view>

namespace terazi {

// Malformed input (a bad UTF-8 sequence, a lone surrogate) gives U+FFFD for
// each bad unit, so a conversion never fails and never drops text silently.
std::u32string Utf8ToU32(std::string_view text);
std::string U32ToUtf8(std::u32string_view text);
std::u32string Utf16ToU32(std::u16string_view text);
std::u16string U32ToUtf16(std::u32string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Appends the code points of UTF-16 text; a surrogate pair is one code point.
void AppendUtf16AsU32(std::u16string_view text, std::u32string* out);
// Appends one code point as UTF-8 (U+FFFD for one UTF-8 cannot carry).
void AppendUtf8(char32_t c, std::string* out);
// The same written at `at`, which has room for 4 bytes; returns the end.
char* PutUtf8(char32_t c, char* at);
// The code point of UTF-16 text that starts at unit `*i` (< text.size()),
// moving `*i` past it, as AppendUtf16AsU32 makes it.
char32_t NextUtf16CodePoint(std::u16string_view text, size_t* i);

// The characters of UTF-16 text as AppendUtf16AsU32 makes them, counted or
// taken from the front without making the whole: how many there are; how
// many units the first `chars` of them take; and the first `chars` of them
// (fewer when the text has fewer) written to `out`, returning how many.
size_t Utf16CodePoints(std::u16string_view text);
size_t Utf16UnitsOf(std::u16string_view text, size_t chars);
size_t DecodeUtf16(std::u16string_view text, size_t chars, char32_t* out);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_UNICODE_H_
