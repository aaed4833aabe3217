#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/small_file.h"
#include "platform/test_files.h"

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
    ReadSmallFile(dir.Path(c.name), 1 << 20, &bytes, &problem);
    EXPECT_EQ(problem, c.problem) << c.name;
    EXPECT_EQ(bytes, c.problem == SmallFileProblem::kNone ? "<x/>" : "")
        << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << c.name;
  }
}

}  // namespace
}  // namespace terazi
