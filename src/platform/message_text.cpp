#include "platform/message_text.h"

#include <algorithm>

#include "platform/unicode.h"

namespace terazi {

namespace {

// Follows a text cut short.
constexpr char32_t kCut = U'\u2026';

char32_t Shown(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) ? U' ' : c;
}

// How many characters are shown of a text that is cut (followed by "…") or
// not.
size_t ShownChars(bool cut, size_t max_chars) {
  return cut && max_chars > 0 ? max_chars - 1 : max_chars;
}

}  // namespace

std::string TextForMessage(std::u32string_view text, size_t max_chars) {
  const bool cut = text.size() > max_chars;
  std::string out;
  out.reserve(max_chars < text.size() ? max_chars : text.size());
  for (char32_t c : text.substr(0, ShownChars(cut, max_chars))) {
    AppendUtf8(Shown(c), &out);
  }
  if (cut) AppendUtf8(kCut, &out);
  return out;
}

std::string TextForMessage(std::string_view utf8, size_t max_chars) {
  // Only as much of a long text is decoded as can be shown: a settings
  // value may be megabytes long. A code point takes at most 4 bytes, so
  // these bytes give more than `max_chars` characters whenever the whole
  // text has more.
  return TextForMessage(Utf8ToU32(utf8.substr(0, (max_chars + 1) * 4)),
                        max_chars);
}

void AppendTextForMessage(std::u16string_view utf16, size_t max_chars,
                          std::string* out) {
  // A text of no more units than `max_chars` has no more characters; a
  // longer one is cut when its first `max_chars` characters leave units.
  const bool cut =
      utf16.size() > max_chars && Utf16UnitsOf(utf16, max_chars) < utf16.size();
  const size_t shown = ShownChars(cut, max_chars);
  // The bytes are written in place, in room for the most they can take (4
  // bytes a character, and no more characters than units), and the room
  // left over is given back.
  const size_t most = std::min(shown, utf16.size());
  const size_t start = out->size();
  out->resize(start + 4 * most);
  char* const begin = out->data() + start;
  char* at = begin;
  // Up to the first surrogate, nearly always the whole text, a unit is a
  // character; most of a name's are printable ASCII, a byte each.
  size_t i = 0;
  for (; i < most; ++i) {
    const char16_t unit = utf16[i];
    if (unit >= 0x20 && unit < 0x7F) {
      *at++ = static_cast<char>(unit);
    } else if ((unit & 0xF800) == 0xD800) {
      break;
    } else {
      at = PutUtf8(Shown(unit), at);
    }
  }
  for (size_t k = i; k < shown && i < utf16.size(); ++k) {
    at = PutUtf8(Shown(NextUtf16CodePoint(utf16, &i)), at);
  }
  out->resize(start + static_cast<size_t>(at - begin));
  if (cut) AppendUtf8(kCut, out);
}

}  // namespace terazi
