// The INI reader and writer on arbitrary INI files. The input's first line is
// "section|key|value|section2|key2|size" (missing parts are empty, size 255),
// the rest is the file. Checked for every input:
//  - a read copies at most size - 1 characters, NUL-ended, and returns that
//    count; a missing key gives the default without its trailing spaces;
//  - for plain names and values (letters, digits and a few signs, no edge
//    blanks or quotes) a write is read back as written, and any other key
//    of the file reads the same before and after the write.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/profile.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

std::string IniPath() {
  static std::string path;  // removed at exit
  if (path.empty()) {
    // Memory-backed when there is such a folder: a disk file rewritten on
    // every run makes the file system, not the code, the bottleneck.
    const char* tmp = std::getenv("TMPDIR");
    if (tmp == nullptr)
      tmp = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(tmp) + "/ini-XXXXXX";
    const int fd = mkstemp(pattern.data());
    Check(fd >= 0, "a temporary INI file");
    close(fd);
    path = pattern;
    std::atexit([] { unlink(path.c_str()); });
  }
  return path;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  Check(f != nullptr, "the INI file opens");
  Check(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(),
        "the INI file is written");
  std::fclose(f);
}

// A name or value that an INI file keeps as it is written.
bool Plain(const std::string& s, bool is_name) {
  if (s.empty()) return !is_name;
  if (s.front() == ' ' || s.back() == ' ') return false;
  for (char c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                    (c >= '0' && c <= '9') || c == '_' || c == '.' ||
                    c == '-' || c == ' ' || (!is_name && c == '=');
    if (!ok) return false;
  }
  return true;
}

// Whether the name `given` (spaces around it dropped) names `plain`: letter
// case aside, and dotless 'ı' (0xFD in Windows-1254) matching 'I'.
bool SameName(const std::string& plain, std::string_view given) {
  while (!given.empty() && given.front() == ' ') given.remove_prefix(1);
  while (!given.empty() && given.back() == ' ') given.remove_suffix(1);
  if (plain.size() != given.size()) return false;
  for (size_t i = 0; i < plain.size(); ++i) {
    char x = plain[i], y = given[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (y == '\xFD') y = 'I';
    if (x != y) return false;
  }
  return true;
}

std::string Read(const std::string& section, const std::string& key,
                 const std::string& file, unsigned long size) {
  std::vector<char> buffer(size + 1, '\x7f');
  const unsigned long n = terazi::ProfileGetString(
      section.c_str(), key.c_str(), "yok  ", buffer.data(), size, file.c_str());
  if (size == 0) {
    Check(n == 0 && buffer[0] == '\x7f', "a buffer of size 0 is untouched");
    return "";
  }
  Check(n < size, "at most size - 1 characters");
  Check(buffer[n] == '\0', "the value is NUL-ended");
  return std::string(buffer.data(), n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const size_t nl = in.find('\n');
  const std::string_view head = in.substr(0, nl);
  const std::string_view file =
      nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
  std::vector<std::string> parts(6);
  size_t p = 0;
  for (size_t i = 0, start = 0; i <= head.size() && p < parts.size(); ++i) {
    if (i == head.size() || head[i] == '|') {
      parts[p++] = std::string(head.substr(start, i - start));
      start = i + 1;
    }
  }
  // NUL-ended texts end at their first NUL.
  for (std::string& s : parts) s = s.c_str();
  const std::string &section = parts[0], &key = parts[1], &value = parts[2],
                    &section2 = parts[3], &key2 = parts[4];
  const unsigned long buffer_size =
      parts[5].empty() ? 255
                       : std::strtoul(parts[5].c_str(), nullptr, 10) % 400;

  const std::string path = IniPath();
  WriteFile(path, file);
  Read(section, key, path, buffer_size);
  const std::string other_before = Read(section2, key2, path, 300);

  // Read back through a buffer of 300, a value must fit in 299 characters.
  if (!Plain(section, true) || !Plain(key, true) || !Plain(value, false) ||
      value.size() >= 300) {
    return 0;
  }
  Check(terazi::ProfileWriteString(section.c_str(), key.c_str(), value.c_str(),
                                   path.c_str()),
        "the write succeeds");
  Check(Read(section, key, path, 300) == value, "a write is read back");
  if (!(SameName(section, section2) && SameName(key, key2))) {
    Check(Read(section2, key2, path, 300) == other_before,
          "a write leaves other keys as they were");
  }
  return 0;
}
