/*
 * Checks, on POSIX, that the scratch file lives in the folder $TMPDIR names without leaving a name
 * there, and that a missing folder fails Open and later ReadAll. TmpDirAs sets TMPDIR for one test
 * and puts back the old value, or removes it, when destroyed.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/scratch_file.h"
#include "testing/test_files.h"

namespace terazi {
namespace {

// The scratch folder as $TMPDIR names it, for the duration of a test.
class TmpDirAs {
 public:
  explicit TmpDirAs(const std::string& folder) {
    const char* old = getenv("TMPDIR");
    // An unset TMPDIR is told apart from a set one, so the destructor unsets it instead of setting
    // it.
    had_ = old != nullptr;
    // Copied now: the pointer getenv gave may not survive the setenv below.
    if (had_) old_ = old;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TmpDirAs() {
    if (had_) {
      setenv("TMPDIR", old_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(ScratchFilePosixTest, LeavesNoNameInTheFolder) {
  ScratchDir dir;
  TmpDirAs tmp(dir.path());
  ScratchFile file;
  ASSERT_TRUE(file.Open().ok()) << file.status().message();
  file.Append("abc");
  std::string read;
  ASSERT_TRUE(file.ReadAll([&](std::string_view piece) {
                    read.append(piece);
                    return Status();
                  })
                  .ok());
  EXPECT_EQ(read, "abc");
  // No entry while the file is still open and holds "abc" shows its name was gone from the start.
  EXPECT_EQ(dir.EntryCount(), 0);
}

TEST(ScratchFilePosixTest, MissingFolderFailsOpen) {
  ScratchDir dir;
  // A folder never made, so neither O_TMPFILE nor mkostemp can create a file there.
  TmpDirAs tmp(dir.Path("missing"));
  ScratchFile file;
  EXPECT_FALSE(file.Open().ok());
  EXPECT_FALSE(file.status().ok());
  file.Append("abc");  // kept nowhere, without a crash
  EXPECT_FALSE(file.is_open());
  EXPECT_FALSE(file.ReadAll([](std::string_view) { return Status(); }).ok())
      << "the failure is told when the file is read";
}

}  // namespace
}  // namespace terazi
