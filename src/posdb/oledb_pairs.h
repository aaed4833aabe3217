// The key/value pairs of an OLE DB connection string.
#ifndef TERAZI_POSDB_OLEDB_PAIRS_H_
#define TERAZI_POSDB_OLEDB_PAIRS_H_

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace terazi {

struct OleDbPair {
  std::string key;    // trimmed, as written
  std::string lower;  // trimmed, lower case: the key's identity
  std::string value;
};

// Splits an OLE DB connection string into key/value pairs as OLE DB does:
// pairs split at ';', keys trimmed ("==" in a key is one '='), values
// trimmed unless quoted; a value in '"' or '\'' may hold ';' (the quote
// doubled inside). Later duplicates replace earlier ones; pairs keep their
// first position. False, with the reason in *why, for a string OLE DB
// rejects: a part without '=' or without a key, an unclosed quote, text
// after a closing quote.
bool SplitOleDbPairs(const std::string& text, std::vector<OleDbPair>* pairs,
                     std::string* why);

// The same pairs as (lower-cased key, value as split: its case kept); none
// at all for a string OLE DB rejects.
std::vector<std::pair<std::string, std::string>> ParseOleDbPairs(
    const std::string& text);

// The value of the last pair whose key is one of `names` (synonyms, lower
// case), or nullptr.
const std::string* FindOleDbValue(const std::vector<OleDbPair>& pairs,
                                  std::initializer_list<const char*> names);

}  // namespace terazi

#endif  // TERAZI_POSDB_OLEDB_PAIRS_H_
