// The system's profile (INI file) routines, one value per call, with the
// arguments and results of GetPrivateProfileStringA and
// WritePrivateProfileStringA: every text is NUL-ended 8-bit text in the ANSI
// code page (codepage.h), the file path included.
//
// On Windows these are the kernel32 routines themselves. Elsewhere they are
// this program's own, made to behave as Windows documents and does:
//  - Section and key names match without regard to letter case; blanks
//    (space, tab, vertical tab) around names and values in the file are
//    ignored, and so are spaces around the names given.
//  - A line whose first non-blank is ';' is a comment ('#' is not); text
//    after a section's ']' and lines before the first section are ignored.
//  - Of two sections or keys of the same name, the first one counts.
//  - A value in matching double or single quotes is read without them.
//  - A line without '=' is a key with an empty value.
//  - A file whose path has no folder is taken relative to the current
//    folder (Windows takes the Windows folder). Drive paths such as
//    "C:\x.ini" are mapped as NativePath (file.h) maps them.
#ifndef TERAZI_PLATFORM_DESKTOP_PROFILE_H_
#define TERAZI_PLATFORM_DESKTOP_PROFILE_H_

namespace terazi {

// Copies the value of `key` in `section` of `file` into `buffer` (or, when the
// file, section or key is missing, `default_text` without its trailing
// spaces), cut to at most `size` - 1 characters and ended by a NUL, and
// returns the number of characters copied, the NUL not counted. With `size`
// 0 nothing is copied and 0 returned. Section, key and default must not be
// null.
unsigned long ProfileGetString(const char* section, const char* key,
                               const char* default_text, char* buffer,
                               unsigned long size, const char* file);

// Makes `key` in `section` of `file` hold `value`, written as given. The file
// and the section are made when missing (the folder never is); a key already
// there keeps its place and its letter case, a new key goes after the last
// line of its section that is not blank, a new section at the end of the
// file; every other line keeps its text, and every line ends in CR LF.
// Outside Windows the file is replaced whole (ReplaceFileContents), so a
// failed write leaves it as it was. Returns false when the file could not be
// read or written; the reason is then in errno (GetLastError on Windows). No
// argument may be null.
bool ProfileWriteString(const char* section, const char* key, const char* value,
                        const char* file);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_DESKTOP_PROFILE_H_
