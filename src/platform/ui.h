// The program's messages to the user.
#ifndef TERAZI_PLATFORM_UI_H_
#define TERAZI_PLATFORM_UI_H_

#include <string>

namespace terazi {

// kWarning: the work was done, but not all of it (the text says what is
// missing).
enum class MessageIcon { kNone, kWarning, kError };

// Shows `text` (UTF-8) as a modal message with an OK button and returns once
// the user has acknowledged it. On Windows a message box with `title`; on a
// terminal the text goes to standard output (standard error for kError), and
// when standard input is a terminal the program waits for Enter.
void ShowMessage(const std::string& title, const std::string& text,
                 MessageIcon icon);

// Tells a user who started the program the wrong way how to start it: on
// Windows an error message box with `title`; elsewhere one line on standard
// error, without waiting for the user.
void ShowUsage(const std::string& title, const std::string& text);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_UI_H_
