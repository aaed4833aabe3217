#include "platform/message_text.h"

#include "platform/unicode.h"

namespace terazi {

std::string TextForMessage(std::u32string_view text, size_t max_chars) {
  const bool cut = text.size() > max_chars;
  std::u32string shown(
      text.substr(0, cut && max_chars > 0 ? max_chars - 1 : max_chars));
  for (char32_t& c : shown) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = U' ';
  }
  if (cut) shown += U'\u2026';
  return U32ToUtf8(shown);
}

std::string TextForMessage(std::string_view utf8, size_t max_chars) {
  // Only as much of a long text is decoded as can be shown: a settings
  // value may be megabytes long. A code point takes at most 4 bytes, so
  // these bytes give more than `max_chars` characters whenever the whole
  // text has more.
  return TextForMessage(Utf8ToU32(utf8.substr(0, (max_chars + 1) * 4)),
                        max_chars);
}

}  // namespace terazi
