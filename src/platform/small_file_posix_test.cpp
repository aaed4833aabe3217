#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/small_file.h"
#include "testing/test_files.h"

namespace terazi {
namespace {

// Things at the path that are no file to read whole: each is reported at
// once, none is read or waited on.
TEST(SmallFilePosixTest, FifoDeviceAndLinksAreReportedAtOnce) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.Path("zero").c_str()), 0);
  ASSERT_EQ(symlink(dir.Path("missing").c_str(), dir.Path("dangling").c_str()),
            0);
  dir.Write("file", "<x/>");
  ASSERT_EQ(symlink(dir.Path("file").c_str(), dir.Path("link").c_str()), 0);
  struct {
    const char* name;
    SmallFileProblem problem;
  } cases[] = {
      {"fifo", SmallFileProblem::kNotRegular},
      {"zero", SmallFileProblem::kNotRegular},
      {"dangling", SmallFileProblem::kMissing},
      {"link", SmallFileProblem::kNone},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    std::string bytes;
    SmallFileProblem problem = SmallFileProblem::kUnreadable;
    const Status s = ReadSmallFile(dir.Path(c.name), 1 << 20, &bytes, &problem);
    EXPECT_EQ(problem, c.problem) << c.name;
    EXPECT_EQ(s.ok(), c.problem == SmallFileProblem::kNone)
        << c.name << ": " << s.message();
    EXPECT_EQ(bytes, c.problem == SmallFileProblem::kNone ? "<x/>" : "")
        << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << c.name;
  }
}

// A file whose size the system gives as 0 (as for the files of /proc) is
// still read whole, and still refused when it holds more than allowed: the
// room for its bytes grows as they come.
TEST(SmallFilePosixTest, FileLargerThanItsStatedSizeIsReadWhole) {
  const std::string path = "/proc/self/cmdline";
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || st.st_size != 0) {
    GTEST_SKIP() << path << " is missing or states its size";
  }
  std::string whole;
  SmallFileProblem problem = SmallFileProblem::kUnreadable;
  ASSERT_TRUE(ReadSmallFile(path, 1 << 20, &whole, &problem).ok());
  ASSERT_EQ(problem, SmallFileProblem::kNone);
  ASSERT_GT(whole.size(), 8u);
  for (const size_t max : {size_t{0}, size_t{1}, size_t{7}, whole.size() - 1}) {
    std::string bytes = "stale";
    EXPECT_FALSE(ReadSmallFile(path, max, &bytes, &problem).ok()) << max;
    EXPECT_EQ(problem, SmallFileProblem::kTooLarge) << max;
    EXPECT_EQ(bytes, "") << max;
  }
  std::string bytes;
  EXPECT_TRUE(ReadSmallFile(path, whole.size(), &bytes, &problem).ok());
  EXPECT_EQ(bytes, whole);
}

}  // namespace
}  // namespace terazi
