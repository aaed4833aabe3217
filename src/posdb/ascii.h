// ASCII text routines of the connection strings: their syntax is ASCII, and
// the locale must not change how a key is read.
#ifndef TERAZI_POSDB_ASCII_H_
#define TERAZI_POSDB_ASCII_H_

#include <string>

namespace terazi {

inline bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' ||
         c == '\f';
}

inline std::string TrimAsciiSpace(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsAsciiSpace(text[begin])) ++begin;
  while (end > begin && IsAsciiSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Only 'A' to 'Z' change: in a Turkish locale tolower('I') is no 'i'.
inline std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace terazi

#endif  // TERAZI_POSDB_ASCII_H_
