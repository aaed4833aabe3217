// The module ayarmodul: general routines the program's windows can call.
// INI values, the topmost band of the desktop, and list files. The module
// keeps no state; each routine finishes its work, file handling included,
// before it returns, and keeps no reference to its arguments.
//
// Texts are UTF-8. Files are 8-bit text in the system's ANSI code page
// (Windows-1254 outside Windows): a character the code page lacks is written
// as '?'. Paths are Windows paths ("C:\aktar\x.ini") or this system's own.
#ifndef TERAZI_UTIL_AYARMODUL_H_
#define TERAZI_UTIL_AYARMODUL_H_

#include <string>

#include "platform/desktop/listbox.h"
#include "platform/desktop/window.h"

namespace terazi {

// The value of `key` in `section` of the INI file `file`, at most 254
// characters; the empty text when the file, section or key is missing.
// A file name without a folder means the Windows folder on Windows and the
// current folder elsewhere.
std::string ReadIni(const std::string& section, const std::string& key,
                    const std::string& file);

// Makes `key` in `section` of `file` hold `value`, making the file and the
// section when missing. Reports nothing, not even a failed write.
void WriteIni(const std::string& section, const std::string& key,
              const std::string& value, const std::string& file);

// Puts `window` into the desktop's topmost band, in front of it, and
// activates it; position and size stay.
void SetTopMost(const Window& window);

// Takes `window` out of the topmost band, in front of every window that is
// not topmost, and activates it; position and size stay.
void SetNotTopMost(const Window& window);

// Adds the items of the list file at `path` after those `list_box` holds.
// The file is a sequence of fields, each ending at a comma or a line end
// (CR LF, LF or CR):
//  - blanks (spaces, tabs) before a field are skipped; an unquoted field
//    loses its trailing blanks too, and gives its own letters, numbers
//    included;
//  - a field beginning with a double quote runs to the next double quote,
//    line ends and commas included, and is taken without the quotes; text
//    between the closing quote and the field's end is dropped; without a
//    closing quote the field runs to the end of the file;
//  - an empty field (two commas in a row, an empty line) gives an empty item.
// Any failure (the file is missing or unreadable, the list box refuses an
// item) ends the routine quietly; the items added so far stay.
void ReadList(ListBox& list_box, const std::string& path);

// Saves the items of `list_box` to the list file at `path`, one line per item
// ending in CR LF, unquoted. An empty list box leaves the path untouched. The
// file is written beside the target and then moved over it, so a failure
// leaves an earlier file whole; it is reported in a message box titled
// "Error" with the text "Error In WriteList", two carriage returns, the
// system's error number, " - " and its description.
void WriteList(const ListBox& list_box, const std::string& path);

}  // namespace terazi

#endif  // TERAZI_UTIL_AYARMODUL_H_
