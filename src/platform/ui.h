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
// when standard input is a terminal the program waits for Enter. On Windows
// nothing is shown, and it returns at once, when no user can see the box
// (BoxCanBeSeen).
void ShowMessage(const std::string& title, const std::string& text,
                 MessageIcon icon);

// Whether ShowMessage shows the whole of `text` with its title, its OK
// button and the lines around them inside the work area (the screen less the
// taskbar) of the monitor the box opens on: that of the foreground window,
// else the primary one, where ShowMessage puts the box. The box's font, at
// the DPI the box is drawn at there (that monitor's own for a program that
// runs PerMonitorV2 on Windows 10 1703 and later, else the system's), wraps
// the text at the box's width, and a box taller than the work area would
// hide its first lines and its button. Always true on a terminal, which
// prints the whole text.
bool MessageFitsScreen(const std::string& text);

// Tells a user who started the program the wrong way how to start it: on
// Windows an error message box with `title`; elsewhere one line on standard
// error, without waiting for the user.
void ShowUsage(const std::string& title, const std::string& text);

// The flag of a window station that is shown to a user (WSF_VISIBLE).
constexpr unsigned long kWindowStationVisible = 0x0001;

// Whether a message box of this process can be seen by anyone, from the
// flags of the process's window station (GetUserObjectInformationW with
// UOI_FLAGS). A program started by Task Scheduler "whether the user is
// logged on or not", or by a service, runs on a station without
// kWindowStationVisible, where a box waits for ever for a click that never
// comes, and the scheduler then skips every later run. When the system does
// not tell (`flags_known` false) the box is shown, as to a user who started
// the program: on a station without a desktop it then fails at once.
bool BoxCanBeSeen(bool flags_known, unsigned long flags);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_UI_H_
