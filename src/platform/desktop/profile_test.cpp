// Profile routine behaviour that Windows and Wine share; what only Windows
// does (and this program's own routines copy) is in profile_posix_test.cpp.
#include "platform/desktop/profile.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_files.h"

namespace terazi {
namespace {

// Fixture whose helpers resolve every file name inside `dir_`. gtest builds a new fixture for each
// test, so tests do not see each other's files.
class ProfileTest : public ::testing::Test {
 protected:
  // The value, and the count returned beside it, read with a buffer of
  // `size` characters.
  std::string Get(const std::string& file, const char* section, const char* key,
                  const char* default_text = "", unsigned long size = 255,
                  unsigned long* count = nullptr) {
    // The buffer is prefilled with '#' so an unwritten NUL shows. The extra character keeps
    // buffer[n] in range even if the routine returned `size`. With size 0, &buffer[0] is still a
    // valid pointer.
    std::string buffer(size + 1, '#');
    const unsigned long n = ProfileGetString(
        section, key, default_text, &buffer[0], size, dir_.Path(file).c_str());
    if (count != nullptr) *count = n;
    // With size 0 nothing may be stored, so the count must be 0. Otherwise at most size - 1
    // characters fit beside the NUL; for example, size 6 allows 5.
    EXPECT_LE(n, size == 0 ? 0 : size - 1);
    if (size > 0) {
      // If the routine left no NUL after the counted text, this place still holds '#'.
      EXPECT_EQ(buffer[n], '\0') << "value not NUL-ended";
    }
    // Only the counted characters are returned; the NUL and the '#' filler after them are dropped.
    return buffer.substr(0, n);
  }
  bool Put(const std::string& file, const char* section, const char* key,
           const char* value) {
    return ProfileWriteString(section, key, value, dir_.Path(file).c_str());
  }

  ScratchDir dir_;
};

TEST_F(ProfileTest, ReadingFollowsTheFileFormat) {
  // Lines end in CRLF, and "before" stands ahead of any section header, so no section should find
  // it.
  dir_.Write("read.ini",
             "before=first section\r\n"
             "[Main]\r\n"
             "Plain=value\r\n"
             "  Spaced  =  value with blanks  \r\n"
             "Tabbed\t=\tv\t\r\n"
             "Double=\"  quoted  \"\r\n"
             "Single='quoted'\r\n"
             "Inner=\"\"twice\"\"\r\n"
             "Unmatched=\"left\r\n"
             "Wrong='order\"\r\n"
             "Hash=#not a comment\r\n"
             "#Key=hash keys are keys\r\n"
             "Semi=a ;not a comment\r\n"
             "Dup=first\r\n"
             "dup=second\r\n"
             "Empty=\r\n"
             "Equals=a=b\r\n"
             "   [  Other  ]   ignored=text\r\n"
             "Key=other\r\n"
             "[main]\r\n"
             "Late=second section of the same name\r\n");
  // The expected values show the rules. Names match whatever their letter case and surrounding
  // blanks. Blanks and tabs are trimmed from values. One matching pair of outer quotes is
  // stripped, so Inner's ""twice"" gives "twice" with its inner quotes. Only the first of two keys
  // that differ in case counts. Only the first of two sections whose names differ in case is
  // searched. Text after "]" on a header line is no key. '#' and ';' inside a value are kept.
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Main", "Plain", "value"},
      {"MAIN", "plain", "value"},
      {"  Main  ", "  Plain  ", "value"},
      {"Main", "Spaced", "value with blanks"},
      {"Main", "Tabbed", "v"},
      {"Main", "Double", "  quoted  "},
      {"Main", "Single", "quoted"},
      {"Main", "Inner", "\"twice\""},
      {"Main", "Unmatched", "\"left"},
      {"Main", "Wrong", "'order\""},
      {"Main", "Hash", "#not a comment"},
      {"Main", "#Key", "hash keys are keys"},
      {"Main", "Semi", "a ;not a comment"},
      {"Main", "DUP", "first"},
      {"Main", "Empty", ""},
      {"Main", "Equals", "a=b"},
      {"Other", "Key", "other"},
      {"Other", "ignored", "(default)"},
      {"Main", "Late", "(default)"},
      {"Missing", "Plain", "(default)"},
      {"Main", "Missing", "(default)"},
  };
  // "(default)" comes back exactly where the section or key is not found.
  for (const Case& c : cases) {
    EXPECT_EQ(Get("read.ini", c.section, c.key, "(default)"), c.value)
        << "[" << c.section << "] " << c.key;
  }
}

// The stored value is six characters long. Size 7 fits all six plus the NUL; size 6 gives "abcde";
// size 1 has room only for the NUL; size 0 stores nothing.
TEST_F(ProfileTest, CopiesAtMostSizeMinusOneAndReturnsTheCount) {
  dir_.Write("size.ini", "[s]\r\nk=abcdef\r\n");
  struct Case {
    unsigned long size;
    const char* value;
  } cases[] = {{255, "abcdef"}, {7, "abcdef"}, {6, "abcde"},
               {2, "a"},        {1, ""},       {0, ""}};
  for (const Case& c : cases) {
    unsigned long count = 99;
    EXPECT_EQ(Get("size.ini", "s", "k", "", c.size, &count), c.value)
        << "size " << c.size;
    // The count is the length actually copied, not the value's full length: with size 2 it is 1,
    // not 6.
    EXPECT_EQ(count, std::string(c.value).size()) << "size " << c.size;
  }
}

// The default loses its trailing spaces but keeps its leading ones and a trailing tab. Size 4 cuts
// it to 3 characters, as it would a value.
TEST_F(ProfileTest, DefaultLosesTrailingSpacesAndIsCutToo) {
  EXPECT_EQ(Get("missing.ini", "s", "k", "  default  "), "  default");
  EXPECT_EQ(Get("missing.ini", "s", "k", "default", 4), "def");
  EXPECT_EQ(Get("missing.ini", "s", "k", "def\t"), "def\t");
}

// A write to a file that does not exist creates the file with the section and key in the letter
// case they were written in, with CRLF line ends.
TEST_F(ProfileTest, WritingMakesFileAndSectionAndKeepsEverythingElse) {
  EXPECT_TRUE(Put("w.ini", "Main", "Key", "value"));
  EXPECT_EQ(Get("w.ini", "main", "key"), "value");
  EXPECT_NE(dir_.Read("w.ini").find("[Main]\r\nKey=value\r\n"),
            std::string::npos)
      << dir_.Read("w.ini");

  dir_.Write("keep.ini",
             "; a comment that stays\r\n"
             "[First]\r\n"
             "Old=1\r\n"
             "MixedCase=2\r\n"
             "; note on First\r\n"
             "\r\n"
             "[Second]\r\n"
             "Other=3\r\n");
  // The section is matched regardless of letter case, so NEWKEY goes into [First] and no second
  // section is made.
  EXPECT_TRUE(Put("keep.ini", "FIRST", "NEWKEY", "new"));
  EXPECT_TRUE(Put("keep.ini", "first", "mixedcase", "changed"));
  EXPECT_TRUE(Put("keep.ini", "Third", "K", "v"));
  const std::string text = dir_.Read("keep.ini");
  EXPECT_EQ(Get("keep.ini", "First", "Old"), "1");
  EXPECT_EQ(Get("keep.ini", "First", "NewKey"), "new");
  EXPECT_EQ(Get("keep.ini", "First", "MixedCase"), "changed");
  EXPECT_EQ(Get("keep.ini", "Second", "Other"), "3");
  EXPECT_EQ(Get("keep.ini", "Third", "K"), "v");
  // Places: the changed key where it was, with its own letter case; the new
  // key at the end of its section; the new section after the others.
  const size_t old_key = text.find("Old=1\r\n");
  const size_t changed = text.find("MixedCase=changed\r\n");
  const size_t added = text.find("NEWKEY=new\r\n");
  const size_t second = text.find("[Second]");
  const size_t third = text.find("[Third]");
  EXPECT_NE(text.find("; a comment that stays\r\n"), std::string::npos);
  EXPECT_NE(old_key, std::string::npos);
  EXPECT_NE(changed, std::string::npos);
  EXPECT_NE(added, std::string::npos);
  EXPECT_LT(old_key, changed);
  EXPECT_LT(changed, added);
  EXPECT_LT(added, second);
  EXPECT_LT(second, third);
  // Changing a key reuses the stored name, so the lower-case spelling from the call never reaches
  // the file.
  EXPECT_EQ(text.find("mixedcase"), std::string::npos) << text;
}

// The write fails without creating the folder the path names.
TEST_F(ProfileTest, WritingIntoAMissingFolderFails) {
  EXPECT_FALSE(Put("no folder/x.ini", "s", "k", "v"));
  EXPECT_FALSE(dir_.Exists("no folder"));
}

TEST_F(ProfileTest, AnsiTextRoundTrips) {
  // "Şube=Kadıköy" in Windows-1254. Windows would also find the key as
  // "şube"; Wine folds only ASCII letters, so that case is in
  // profile_posix_test.cpp.
  const std::string key =
      "\xDE"
      "ube";
  const std::string value = "Kad\xFDk\xF6y";
  EXPECT_TRUE(Put("tr.ini", "Ayar", key.c_str(), value.c_str()));
  EXPECT_EQ(Get("tr.ini", "AYAR", key.c_str()), value);
  // The bytes are stored unconverted, byte for byte.
  EXPECT_NE(dir_.Read("tr.ini").find(key + "=" + value + "\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace terazi
