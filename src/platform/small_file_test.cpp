#include "platform/small_file.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_files.h"

namespace terazi {
namespace {

const char* ProblemName(SmallFileProblem p) {
  switch (p) {
    case SmallFileProblem::kNone:
      return "none";
    case SmallFileProblem::kMissing:
      return "missing";
    case SmallFileProblem::kFolder:
      return "folder";
    case SmallFileProblem::kNotRegular:
      return "not regular";
    case SmallFileProblem::kTooLarge:
      return "too large";
    case SmallFileProblem::kUnreadable:
      return "unreadable";
  }
  return "?";
}

// What reading `path` with a limit of 16 bytes gives: the bytes, or the
// problem's name.
std::string Read16(const std::string& path) {
  std::string bytes = "left over";
  SmallFileProblem problem = SmallFileProblem::kUnreadable;
  const Status s = ReadSmallFile(path, 16, &bytes, &problem);
  EXPECT_EQ(s.ok(), problem == SmallFileProblem::kNone) << path;
  if (!s.ok()) {
    EXPECT_EQ(bytes, "") << path;
    EXPECT_FALSE(s.message().empty()) << path;
    return std::string("(") + ProblemName(problem) + ")";
  }
  return bytes;
}

TEST(SmallFileTest, ReadsOnlySmallRegularFiles) {
  ScratchDir dir;
  dir.Write("empty", "");
  dir.Write("sixteen", std::string(16, 'x'));
  dir.Write("seventeen", std::string(17, 'x'));
  dir.Write("binary", std::string("a\0b\xFF", 4));
  std::filesystem::create_directory(
      std::filesystem::u8path(dir.Path("klasör")));
  EXPECT_EQ(Read16(dir.Path("empty")), "");
  EXPECT_EQ(Read16(dir.Path("sixteen")), std::string(16, 'x'));
  EXPECT_EQ(Read16(dir.Path("seventeen")), "(too large)");
  EXPECT_EQ(Read16(dir.Path("binary")), std::string("a\0b\xFF", 4));
  EXPECT_EQ(Read16(dir.Path("missing")), "(missing)");
  EXPECT_EQ(Read16(dir.Path("missing-folder/file")), "(missing)");
  EXPECT_EQ(Read16(dir.Path("klasör")), "(folder)");
  EXPECT_TRUE(PathExists(dir.Path("empty")));
  EXPECT_TRUE(PathExists(dir.Path("klasör")));
  EXPECT_FALSE(PathExists(dir.Path("missing")));
}

}  // namespace
}  // namespace terazi
