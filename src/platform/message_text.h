// Texts from the database or the settings shown inside the program's
// messages.
#ifndef TERAZI_PLATFORM_MESSAGE_TEXT_H_
#define TERAZI_PLATFORM_MESSAGE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace terazi {

// `text` made fit to stand inside a message: its control characters (C0,
// DEL and C1, which could move a terminal's cursor or break the message's
// lines) become spaces, and a text of more than `max_chars` characters is
// cut to `max_chars - 1` of them followed by "…". UTF-8 out.
std::string TextForMessage(std::u32string_view text, size_t max_chars);
// The same for UTF-8 text (a malformed sequence shows as U+FFFD).
std::string TextForMessage(std::string_view utf8, size_t max_chars);
// The same for UTF-16 text (a lone surrogate shows as U+FFFD), appended to
// `out`; it reads no more of a long text than it shows, and makes nothing
// but the bytes it appends, for the lists that show thousands of names.
void AppendTextForMessage(std::u16string_view utf16, size_t max_chars,
                          std::string* out);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_MESSAGE_TEXT_H_
