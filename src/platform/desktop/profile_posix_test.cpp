// What this program's own profile routines do beyond profile_test.cpp: the
// file exactly as written, and the rules where Windows and Wine part (Wine
// reads a ';' line as a key and trims a written value; Windows does neither).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/desktop/profile.h"
#include "platform/file.h"
#include "testing/test_files.h"

namespace terazi {
namespace {

// Each test works in its own scratch folder.
class ProfilePosixTest : public ::testing::Test {
 protected:
  std::string Get(const std::string& path, const char* section,
                  const char* key) {
    // The buffer cuts any value to 254 characters; "(default)" tells a missing key apart from an
    // empty value.
    char buffer[255] = {};
    const unsigned long n = ProfileGetString(section, key, "(default)", buffer,
                                             sizeof buffer, path.c_str());
    // The returned count, not the NUL, sets the length.
    return std::string(buffer, n);
  }

  ScratchDir dir_;
};

TEST_F(ProfilePosixTest, CommentsAndLinesOutsideSectionsAreNotKeys) {
  dir_.Write("c.ini",
             "before=no section\r\n"
             "[]\r\n"
             "blank=named by nothing\r\n"
             "[S]\r\n"
             ";Key=comment\r\n"
             "  \t;Indented=comment\r\n"
             "Key=value\r\n"
             "NoEquals\r\n");
  const std::string file = dir_.Path("c.ini");
  // Lines before the first section belong to no section, so even the empty section name misses
  // them.
  EXPECT_EQ(Get(file, "", "before"), "(default)");
  // "[]" opens a section with an empty name, which the empty name given matches.
  EXPECT_EQ(Get(file, "", "blank"), "named by nothing");
  // ';' as first non-blank makes a comment, even after blanks and a tab, so a key named with ';'
  // is not found.
  EXPECT_EQ(Get(file, "S", ";Key"), "(default)");
  EXPECT_EQ(Get(file, "S", ";Indented"), "(default)");
  EXPECT_EQ(Get(file, "S", "Key"), "value");
  // A line without '=' is a key with an empty value, not the default.
  EXPECT_EQ(Get(file, "S", "NoEquals"), "");
}

TEST_F(ProfilePosixTest, NamesCompareAsWindowsUpperCaseDoes) {
  // [Şİır] in Windows-1254, with ı matching I and İ matching only itself.
  dir_.Write("tr.ini", "[\xDE\xDD\xFDr]\r\nk=v\r\n");
  const std::string file = dir_.Path("tr.ini");
  EXPECT_EQ(Get(file, "\xFE\xDDIR", "K"), "v");
  EXPECT_EQ(Get(file, "\xDE\xDD\xFDR", "k"), "v");
  // Plain i does not match dotted İ, so the default comes back.
  EXPECT_EQ(Get(file,
                "\xDE"
                "iIr",
                "k"),
            "(default)");
}

// Cases cover a missing file made, names trimmed of spaces while the value keeps its own, a
// case-blind section match with the new key after its last non-blank line, an existing key keeping
// its case with blanks dropped, the first of duplicate keys and sections changed, a missing
// section appended, and LF ends turned into CR LF.
TEST_F(ProfilePosixTest, WritesTheFileExactly) {
  struct Case {
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      {nullptr, "Main", "Key", "value", "[Main]\r\nKey=value\r\n"},
      {"", " Main ", " Key ", "  as given  ", "[Main]\r\nKey=  as given  \r\n"},
      {"; top\n[A]\nx=1\n\n[B]\ny=2", "a", "z", "3",
       "; top\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"[A]\r\n  X = 1  \r\n; end of A\r\n", "A", "x", "2",
       "[A]\r\nX=2\r\n; end of A\r\n"},
      {"[A]\r\nx=1\r\n; end of A\r\n\r\n", "A", "y", "2",
       "[A]\r\nx=1\r\n; end of A\r\ny=2\r\n\r\n"},
      {"[A]\r\nx=1\r\ny=1\r\nx=2\r\n", "A", "X", "3",
       "[A]\r\nx=3\r\ny=1\r\nx=2\r\n"},
      {"[A]\r\nx=1", "B", "y", "", "[A]\r\nx=1\r\n[B]\r\ny=\r\n"},
      {"[A]\r\n[A]\r\nx=1\r\n", "A", "x", "2", "[A]\r\nx=2\r\n[A]\r\nx=1\r\n"},
      {"[A]", "A", ";note", "v", "[A]\r\n;note=v\r\n"},
  };
  for (const Case& c : cases) {
    // A null `before` leaves no file only because it is the first case; every later case rewrites
    // w.ini.
    if (c.before != nullptr) dir_.Write("w.ini", c.before);
    EXPECT_TRUE(ProfileWriteString(c.section, c.key, c.value,
                                   dir_.Path("w.ini").c_str()))
        << c.key;
    EXPECT_EQ(dir_.Read("w.ini"), c.after)
        << "[" << c.section << "] " << c.key << "=" << c.value;
  }
  // Replacing the file left nothing beside w.ini.
  EXPECT_EQ(dir_.EntryCount(), 1) << "a temporary file was left behind";
}

TEST_F(ProfilePosixTest, BareFileNameIsInTheCurrentFolder) {
  // getcwd with a null buffer allocates the name, freed after moving back.
  char* old = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  // A bare name resolves against the current folder, so the test works from inside the scratch
  // folder.
  EXPECT_TRUE(ProfileWriteString("s", "k", "v", "bare.ini"));
  EXPECT_EQ(Get("bare.ini", "s", "k"), "v");
  EXPECT_EQ(chdir(old), 0);
  std::free(old);
  // Checked through the full path, after the old folder is restored.
  EXPECT_EQ(dir_.Read("bare.ini"), "[s]\r\nk=v\r\n");
}

TEST_F(ProfilePosixTest, DrivePathsLeadIntoTheWinePrefix) {
  const char* old = std::getenv("WINEPREFIX");
  const std::string saved = old != nullptr ? old : "";
  // The variable is set for the whole process, so it is restored, or removed when it was unset,
  // before the check that reads through the scratch path.
  setenv("WINEPREFIX", dir_.path().c_str(), 1);
  // The folder must exist first, since writing never makes folders.
  std::filesystem::create_directories(dir_.Path("drive_c/ayar"));
  EXPECT_TRUE(ProfileWriteString("s", "k", "v", "C:\\ayar\\x.ini"));
  // A lower-case drive letter reaches the same file.
  EXPECT_EQ(Get("c:\\ayar\\x.ini", "s", "k"), "v");
  if (old != nullptr) {
    setenv("WINEPREFIX", saved.c_str(), 1);
  } else {
    unsetenv("WINEPREFIX");
  }
  EXPECT_EQ(dir_.Read("drive_c/ayar/x.ini"), "[s]\r\nk=v\r\n");
}

TEST_F(ProfilePosixTest, UnreadableFileIsNotOverwritten) {
  // A folder at the file's path makes the read fail with EISDIR, which is not ENOENT, so the write
  // stops before replacing anything.
  std::filesystem::create_directories(dir_.Path("dir.ini"));
  errno = 0;
  EXPECT_FALSE(ProfileWriteString("s", "k", "v", dir_.Path("dir.ini").c_str()));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path("dir.ini")));
}

TEST_F(ProfilePosixTest, WritingKeepsWhatTheUserSetAndFollowsNoPlantedLink) {
  // The file replacement's guarantees reach the INI routines: mode and link
  // kept, a leftover or a link at the new file's name never written through.
  ScratchDir other;
  other.Write("real.ini", "[s]\r\nk=old\r\n");
  // This mode must survive the replacement, as checked below.
  ASSERT_EQ(::chmod(other.Path("real.ini").c_str(), 0600), 0);
  // a.ini is a link, so the write must land in real.ini and leave a.ini a link.
  ASSERT_EQ(
      ::symlink(other.Path("real.ini").c_str(), dir_.Path("a.ini").c_str()), 0);
  other.Write("victim", "precious");
  // A link at the temporary name used for real.ini; writing through it would overwrite victim.
  ASSERT_EQ(::symlink(other.Path("victim").c_str(),
                      TemporaryPathFor(other.Path("real.ini")).c_str()),
            0);
  ASSERT_TRUE(ProfileWriteString("s", "k", "new", dir_.Path("a.ini").c_str()));
  EXPECT_EQ(other.Read("real.ini"), "[s]\r\nk=new\r\n");
  EXPECT_EQ(other.Read("victim"), "precious");
  struct stat st;
  ASSERT_EQ(::lstat(dir_.Path("a.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(other.Path("real.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // Only real.ini and victim remain, so the planted link did not outlive the write.
  EXPECT_EQ(other.EntryCount(), 2);
  // dir_ still holds just the a.ini link.
  EXPECT_EQ(dir_.EntryCount(), 1);
}

}  // namespace
}  // namespace terazi
