/*
 * Tests the OLE DB splitter against strings whose pairs are traced by hand, covering a full
 * connection string, quoting, '=' inside keys and values, duplicate keys and each rejection
 * reason, then checks FindOleDbValue on synonymous keys.
 */
#include "posdb/oledb_pairs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "texts/texts.h"

namespace terazi {
namespace {

// User ID's value opens a quote that closes at the next '"', so it holds ";Initial Catalog=" and
// no Initial Catalog pair appears; the final "Server SPN=" gives an empty value.
const char kLocal[] =
    "Provider=SQLNCLI10.1;Integrated Security=SSPI;Persist Security "
    "Info=False;User ID=\";Initial Catalog=\";Data Source=localhost;Initial "
    "File Name=C:\\LumPOS-Restaurant\\LumData\\Lum POS.mdf;Server SPN=";

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(OleDbPairsTest, ParsesPairsAsOleDbDoes) {
  struct Case {
    std::string input;
    Pairs expected;
  } cases[] = {
      {kLocal,
       {{"provider", "SQLNCLI10.1"},
        {"integrated security", "SSPI"},
        {"persist security info", "False"},
        {"user id", ";Initial Catalog="},
        {"data source", "localhost"},
        {"initial file name", "C:\\LumPOS-Restaurant\\LumData\\Lum POS.mdf"},
        {"server spn", ""}}},
      {"  Data Source = srv ; ;; User ID =  u v  ;",
       {{"data source", "srv"}, {"user id", "u v"}}},
      {"a=\" x;y \" ; b='it''s';c=\"say \"\"hi\"\"\";d='\"';e=\"'\"",
       {{"a", " x;y "},
        {"b", "it's"},
        {"c", "say \"hi\""},
        {"d", "\""},
        {"e", "'"}}},
      {"a=x\"y;b=p=q;c=d==", {{"a", "x\"y"}, {"b", "p=q"}, {"c", "d=="}}},
      {"key==word=value", {{"key=word", "value"}}},
      {"A=1;b=2;a=3", {{"a", "3"}, {"b", "2"}}},
      {"", {}},
      {" ; ", {}},
      // Rejected strings give nothing.
      {"a=1;b", {}},
      {"a==1", {}},
      {"a=1;=2", {}},
      {"a=\"1", {}},
      {"a=\"1\"x;b=2", {}},
  };
  for (const Case& c : cases) {
    // A rejected string gives an empty list, which is what the rejected cases expect;
    // "A=1;b=2;a=3" shows a duplicate keeping the first position with the last value.
    EXPECT_EQ(ParseOleDbPairs(c.input), c.expected) << "input: " << c.input;
  }
}

// A rejected string gives its reason; the last of synonymous keys is found.
TEST(OleDbPairsTest, SplitsAndFinds) {
  std::vector<OleDbPair> pairs;
  std::string why;
  struct Rejected {
    const char* input;
    const char* why;
  } rejected[] = {
      {"a=1;b", kPartWithoutEquals},
      {"a=1;=2", kPartWithoutKey},
      {"a=\"1", kQuoteNotClosed},
      {"a=\"1\"x", kTextAfterQuote},
  };
  for (const Rejected& c : rejected) {
    // pairs and why are reused across cases: each split clears pairs first, and each rejection
    // overwrites why.
    EXPECT_FALSE(SplitOleDbPairs(c.input, &pairs, &why))
        << "input: " << c.input;
    EXPECT_EQ(why, c.why) << "input: " << c.input;
  }
  ASSERT_TRUE(
      SplitOleDbPairs(" Server = a ;UID=u; Data Source=b", &pairs, &why));
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].key, "Server");
  EXPECT_EQ(pairs[2].key, "Data Source");
  EXPECT_EQ(pairs[2].lower, "data source");
  // Both synonyms are present; Data Source comes later in the string, so its value "b" is found,
  // not Server's "a".
  const std::string* server = FindOleDbValue(pairs, {"data source", "server"});
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(*server, "b");
  EXPECT_EQ(FindOleDbValue(pairs, {"pwd"}), nullptr);
}

}  // namespace
}  // namespace terazi
