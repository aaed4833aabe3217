// The search for the POS database's connection text in the POS settings file.
#ifndef TERAZI_POSDB_SETTINGS_H_
#define TERAZI_POSDB_SETTINGS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace terazi {

// The POS settings file, an XML document despite its name:
// "C:\LumPOS-Restaurant\Lumuser\LumSettings.txt".
extern const char kPosSettingsPath[];

// A settings file is a few kilobytes; a larger one is not read, so that what
// stands at the path cannot fill the memory.
constexpr size_t kMaxPosSettingsBytes = 2 * 1024 * 1024;

// The fewest characters (Unicode code points) of a connection text that
// gives server mode; a shorter one gives local mode.
constexpr size_t kMinServerConnectionChars = 3;

// Why the settings gave no usable connection text, which means local mode.
enum class SettingsProblem {
  kNone,
  kMissing,             // no file at the path
  kUnreadable,          // not a regular file of at most a few MB, or unread
  kNotXml,              // not a well-formed XML document
  kNoConnectionString,  // no ConnectionString element where it is looked for
  kNoDeclaration,       // none found, and no XML declaration before the root
  kTooShort,            // its text is too short to be a connection string
};

// What the settings file gave.
struct PosSettings {
  std::string connection_string;  // "" unless found (UTF-8)
  SettingsProblem problem = SettingsProblem::kNone;
  // Turkish words on the problem: why the file was unreadable ("bir
  // klasör").
  std::string detail;

  // The mode rule, decided here only: server mode exactly when the file gave
  // a connection text of at least kMinServerConnectionChars characters; any
  // problem (kTooShort among them) means local mode.
  bool server_mode() const { return problem == SettingsProblem::kNone; }
};

// The connection text in an XML settings document given as the file's bytes
// (UTF-8, or UTF-16 with its byte order mark, as the XML declaration says).
// The search starts at top-level node 1 (the declaration, comments,
// processing instructions and a doctype count as top-level nodes) and walks
// it and everything below it, depth first, parents before children; the last
// element written exactly "<ConnectionString>" (no attributes, not empty-
// element form) wins. The result is that element's content, UTF-8, with XML
// escapes decoded and nothing trimmed; "" when nothing matches or the bytes
// are not well-formed XML. Deeply nested files are walked without recursion.
// Details: an element without content counts as the empty-element form
// however it is written; CDATA gives its text; child elements, comments and
// processing instructions stay XML markup; line ends are read as XML reads
// them (CR LF gives LF); "<ConnectionString>" and "</ConnectionString>" are
// removed from the result, one pass each.
std::string FindConnectionString(std::string_view xml_bytes);

// The same search, telling in `settings` the text found, or kNotXml,
// kNoConnectionString or kNoDeclaration. A text found but too short to give
// server mode is kept, as kTooShort.
void FindConnectionString(std::string_view xml_bytes, PosSettings* settings);

// Reads the settings file (a native path) and searches it, each read's bytes
// parsed once. Only a regular file of at most kMaxPosSettingsBytes is read;
// anything else at the path (a folder, a FIFO, a device) is reported at once
// as kUnreadable, never waited on. A file that gives no text for server mode
// (not XML, no element, a text too short) is read again for about a second
// (ReadSettledSmallFile), as is one whose reading another program's lock
// refused: the POS may be saving it.
PosSettings ReadPosSettings(const std::string& native_path);

// The Turkish line that tells the user why the local database was tried:
// "Ayar dosyası C:\LumPOS-Restaurant\Lumuser\LumSettings.txt: yok. Yerel
// veritabanı denendi." "" for kNone.
std::string SettingsProblemMessage(const PosSettings& settings);

// The headline of a run whose local mode could not connect: the settings
// file and its state first, as the cause ("Ayar dosyası
// C:\LumPOS-Restaurant\Lumuser\LumSettings.txt: XML değil. Bu yüzden yerel
// veritabanı denendi ve ona bağlanılamadı. …"), or for kMissing, the normal
// set-up of a PC that uses its own SQL Server, that there is none and so
// the local database was tried. Each says that the scale files were not
// changed. kConnectFailedMessage for kNone (server mode).
std::string LocalConnectFailedHeadline(const PosSettings& settings);

// The Turkish warning told after the completion message when the settings
// file is there but gave no usable connection text (unreadable, not XML, no
// element, too short), so that the files came from the local database, which
// may hold an old copy of the POS data: "Ayar dosyası
// C:\LumPOS-Restaurant\Lumuser\LumSettings.txt: XML değil. Yerel veritabanı
// kullanıldı." "" for kNone and kMissing: a missing file is a PC without the
// POS server.
std::string SettingsWarning(const PosSettings& settings);

}  // namespace terazi

#endif  // TERAZI_POSDB_SETTINGS_H_
