/*
 * Splits an OLE DB connection string in one forward scan: a key is read up to a single '=', then a
 * quoted or bare value up to ';', and a repeated key is merged with the earlier one by its
 * lower-case form. ParseOleDbPairs and FindOleDbValue both work on the pairs this scan yields, so
 * their keys are unique by lower-case form.
 */
#include "posdb/oledb_pairs.h"

#include "posdb/ascii.h"
#include "texts/texts.h"

namespace terazi {

bool SplitOleDbPairs(const std::string& text, std::vector<OleDbPair>* pairs,
                     std::string* why) {
  // On failure *pairs keeps the pairs read before the bad part; *why is written only on failure.
  pairs->clear();
  const size_t n = text.size();
  size_t i = 0;
  for (;;) {
    while (i < n && (IsAsciiSpace(text[i]) || text[i] == ';')) ++i;
    if (i == n) return true;

    std::string key;
    while (i < n && text[i] != ';') {
      if (text[i] == '=') {
        // A doubled '=' is one literal '=': "a==1" reads the key "a=1", reaches the end without a
        // lone '=' and fails as a part without '='.
        if (i + 1 < n && text[i + 1] == '=') {
          key += '=';
          i += 2;
          continue;
        }
        break;
      }
      key += text[i++];
    }
    if (i == n || text[i] != '=') {
      *why = kPartWithoutEquals;
      return false;
    }
    ++i;
    key = TrimAsciiSpace(key);
    if (key.empty()) {
      *why = kPartWithoutKey;
      return false;
    }

    while (i < n && IsAsciiSpace(text[i])) ++i;
    std::string value;
    if (i < n && (text[i] == '"' || text[i] == '\'')) {
      const char quote = text[i++];
      for (;;) {
        if (i == n) {
          *why = kQuoteNotClosed;
          return false;
        }
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            value += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      while (i < n && IsAsciiSpace(text[i])) ++i;
      // After a closing quote only spaces may come before ';' or the end, so "a=\"1\"x" fails
      // here.
      if (i < n && text[i] != ';') {
        *why = kTextAfterQuote;
        return false;
      }
    } else {
      while (i < n && text[i] != ';') value += text[i++];
      value = TrimAsciiSpace(value);
    }

    OleDbPair pair{key, AsciiLower(key), std::move(value)};
    bool replaced = false;
    for (OleDbPair& earlier : *pairs) {
      if (earlier.lower == pair.lower) {
        // A repeat keeps the first pair's position and key spelling and replaces only the value.
        earlier.value = std::move(pair.value);
        replaced = true;
        break;
      }
    }
    if (!replaced) pairs->push_back(std::move(pair));
  }
}

std::vector<std::pair<std::string, std::string>> ParseOleDbPairs(
    const std::string& text) {
  std::vector<OleDbPair> pairs;
  std::string why;
  std::vector<std::pair<std::string, std::string>> result;
  if (!SplitOleDbPairs(text, &pairs, &why)) return result;
  for (OleDbPair& pair : pairs) {
    result.emplace_back(std::move(pair.lower), std::move(pair.value));
  }
  return result;
}

const std::string* FindOleDbValue(const std::vector<OleDbPair>& pairs,
                                  std::initializer_list<const char*> names) {
  const std::string* found = nullptr;
  for (const OleDbPair& pair : pairs) {
    for (const char* name : names) {
      // There is no break, so every pair is scanned and the match latest in the string wins,
      // whatever the order of names.
      if (pair.lower == name) found = &pair.value;
    }
  }
  return found;
}

}  // namespace terazi
