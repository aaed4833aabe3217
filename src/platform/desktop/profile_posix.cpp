#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/desktop/profile.h"
#include "platform/file.h"
#include "platform/output_folder.h"
#include "platform/unicode.h"

namespace terazi {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Names given by the caller lose their spaces only, as on Windows; a tab
// stays part of the name.
std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The upper-case form of a Windows-1254 byte, as the simple Unicode upper
// case mapping gives it: names then compare as Windows compares them, where
// 'i' and dotless 'ı' both match 'I' and dotted 'İ' matches only itself.
unsigned char UpperAnsi(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A:  // š
    case 0x9C:  // œ
      return static_cast<unsigned char>(c - 0x10);
    case 0xFF:  // ÿ
      return 0x9F;
    case 0xFD:  // ı
      return 'I';
    case 0xF7:  // ÷ has no upper case
      return c;
  }
  if (c >= 0xE0 && c <= 0xFE) return static_cast<unsigned char>(c - 0x20);
  return c;
}

bool NamesMatch(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAnsi(static_cast<unsigned char>(a[i])) !=
        UpperAnsi(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

enum class LineKind { kOther, kSection, kKey };

struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section or key name, blanks trimmed
  std::string_view value;  // key's value, blanks and matching quotes removed
};

// One line of an INI file, without its line end. Blank lines, comments (first
// non-blank ';') and anything else that is neither a section nor a key are
// kOther. A line without '=' is a key with an empty value.
ParsedLine ParseLine(std::string_view line) {
  ParsedLine p;
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || line[i] == ';') return p;
  if (line[i] == '[') {
    const std::string_view rest = line.substr(i + 1);
    p.kind = LineKind::kSection;
    p.name = TrimBlanks(rest.substr(0, rest.find(']')));
    return p;
  }
  const std::string_view rest = line.substr(i);
  const size_t eq = rest.find('=');
  p.kind = LineKind::kKey;
  p.name = TrimBlanks(rest.substr(0, eq));
  if (eq != std::string_view::npos) {
    std::string_view v = TrimBlanks(rest.substr(eq + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') &&
        v.back() == v.front()) {
      v = v.substr(1, v.size() - 2);
    }
    p.value = v;
  }
  return p;
}

// The file's lines without their line ends (CR LF, LF or a lone CR). A line
// end at the very end of the file starts no further line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
      ++start;
    }
  }
  return lines;
}

std::string FilePath(const char* ansi_path) {
  return NativePath(U32ToUtf8(DecodeAnsi(ansi_path)));
}

// Where a key stands in the lines of a file: the first section of that name
// (-1 when there is none), the line after its last line, and the key's own
// line in it (-1 when the section lacks it).
struct KeyPlace {
  long section = -1;
  long section_end = -1;
  long key = -1;
};

KeyPlace FindKey(const std::vector<std::string_view>& lines,
                 std::string_view section, std::string_view key) {
  KeyPlace place;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ParsedLine p = ParseLine(lines[i]);
    if (p.kind == LineKind::kSection) {
      if (place.section >= 0) {
        place.section_end = static_cast<long>(i);
        return place;
      }
      if (NamesMatch(p.name, section)) place.section = static_cast<long>(i);
    } else if (p.kind == LineKind::kKey && place.section >= 0 &&
               place.key < 0 && NamesMatch(p.name, key)) {
      place.key = static_cast<long>(i);
    }
  }
  if (place.section >= 0) place.section_end = static_cast<long>(lines.size());
  return place;
}

unsigned long CopyOut(std::string_view text, char* buffer, unsigned long size) {
  if (size == 0) return 0;
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  // An empty value may have no storage at all; memcpy must not see it.
  if (n != 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<unsigned long>(n);
}

}  // namespace

unsigned long ProfileGetString(const char* section, const char* key,
                               const char* default_text, char* buffer,
                               unsigned long size, const char* file) {
  std::string contents;
  if (ReadFileContents(FilePath(file), &contents).ok()) {
    const std::vector<std::string_view> lines = SplitLines(contents);
    const KeyPlace place = FindKey(lines, TrimSpaces(section), TrimSpaces(key));
    if (place.key >= 0) {
      return CopyOut(ParseLine(lines[place.key]).value, buffer, size);
    }
  }
  std::string_view fallback = default_text;
  while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
  return CopyOut(fallback, buffer, size);
}

bool ProfileWriteString(const char* section, const char* key, const char* value,
                        const char* file) {
  const std::string path = FilePath(file);
  std::string contents;
  const Status read = ReadFileContents(path, &contents);
  if (!read.ok() && read.code() != ENOENT) {
    errno = static_cast<int>(read.code());
    return false;
  }
  const std::string_view section_name = TrimSpaces(section);
  const std::string_view key_name = TrimSpaces(key);
  std::vector<std::string_view> lines = SplitLines(contents);
  const KeyPlace place = FindKey(lines, section_name, key_name);

  // The new or changed line is held here so that `lines` can point at it.
  std::string key_line;
  std::string section_line;
  if (place.key >= 0) {
    key_line = std::string(ParseLine(lines[place.key]).name) + "=" + value;
    lines[place.key] = key_line;
  } else {
    key_line = std::string(key_name) + "=" + value;
    if (place.section >= 0) {
      long after = place.section;
      for (long i = place.section + 1; i < place.section_end; ++i) {
        if (!TrimBlanks(lines[i]).empty()) after = i;
      }
      lines.insert(lines.begin() + after + 1, key_line);
    } else {
      section_line = "[" + std::string(section_name) + "]";
      lines.push_back(section_line);
      lines.push_back(key_line);
    }
  }

  std::string out;
  for (std::string_view line : lines) {
    out.append(line.data(), line.size());
    out += "\r\n";
  }
  const Status written = ReplaceFileContents(path, out);
  if (!written.ok()) {
    errno = written.code() != 0 ? static_cast<int>(written.code()) : EIO;
    return false;
  }
  return true;
}

}  // namespace terazi
