#include "platform/small_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
    case SmallFileProblem::kHeld:
      return "held";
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

// A file caught half-written is read again until it is usable; the save is
// made real between two reads, by the check of the first read's bytes.
TEST(SmallFileTest, SettledReadWaitsForAUsableFile) {
  const std::string kWhole = "<a>whole</a>";
  const struct {
    const char* what;
    const char* file;  // what stands there first; nullptr: nothing
    int saved_after;   // reads after which the whole file is saved; -1 never
    bool ok;
    std::string bytes;
    SmallFileProblem problem;
    int reads;  // -1: more than three, within about a second
  } cases[] = {
      {"usable at once", "<a>whole</a>", -1, true, kWhole,
       SmallFileProblem::kNone, 1},
      {"half-written, then saved", "<a>wh", 1, true, kWhole,
       SmallFileProblem::kNone, 2},
      {"emptied, then saved after three reads", "", 3, true, kWhole,
       SmallFileProblem::kNone, 4},
      {"never usable: taken as it is", "<a>wh", -1, true, "<a>wh",
       SmallFileProblem::kNone, -1},
      // Not read again: nothing to read.
      {"too large", "<a>much too large for sixteen</a>", 1, false, "",
       SmallFileProblem::kTooLarge, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string path = dir.Path("LumSettings.txt");
    if (c.file != nullptr) dir.Write("LumSettings.txt", c.file);
    std::vector<std::string> seen;
    std::string bytes = "left over";
    SmallFileProblem problem = SmallFileProblem::kNone;
    const Status s = ReadSettledSmallFile(
        path, 16,
        [&](const std::string& read) {
          seen.push_back(read);
          if (static_cast<int>(seen.size()) == c.saved_after) {
            dir.Write("LumSettings.txt", kWhole);
          }
          return read == kWhole;
        },
        &bytes, &problem);
    EXPECT_EQ(s.ok(), c.ok) << s.message();
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(ProblemName(problem), std::string(ProblemName(c.problem)));
    if (c.reads >= 0) {
      EXPECT_EQ(static_cast<int>(seen.size()), c.reads);
    } else {
      EXPECT_GT(seen.size(), 3u);
      // The longest wait is 100 ms, so a second holds no more reads than
      // the first few short waits and ten long ones.
      EXPECT_LE(seen.size(), 20u);
    }
  }
}

// A file that its program saves by deleting it and renaming a new one into
// place is missing for a moment. Where its folder stands, it is looked for
// again for about a second; where no folder stands (a PC without the
// program), at once missing. In each case another thread renames the file
// into place, making its folder first where there is none, a fifth of that
// second after the read begins; the read shows whether it was looked for.
TEST(SmallFileTest, SettledReadLooksAgainForAMissingFileInAFolderThatStands) {
  const std::string kWhole = "<a>whole</a>";
  const struct {
    const char* what;
    bool folder;   // the file's folder stands when the read begins
    bool appears;  // the file is renamed into place while it is read
    bool ok;
    std::string bytes;
  } cases[] = {
      {"renamed into place during the wait", true, true, true, kWhole},
      {"missing throughout: missing after the wait", true, false, false, ""},
      {"no folder: missing at once", false, true, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::filesystem::path folder =
        std::filesystem::u8path(dir.Path("Lumuser"));
    if (c.folder) std::filesystem::create_directory(folder);
    const std::string path = dir.Path("Lumuser/LumSettings.txt");
    std::thread saver([&]() {
      if (!c.appears) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      dir.Write("LumSettings.new", kWhole);
      std::filesystem::create_directories(folder);
      std::filesystem::rename(
          std::filesystem::u8path(dir.Path("LumSettings.new")),
          std::filesystem::u8path(path));
    });
    int checked = 0;
    std::string bytes = "left over";
    SmallFileProblem problem = SmallFileProblem::kNone;
    const Status s = ReadSettledSmallFile(
        path, 16,
        [&](const std::string& read) {
          ++checked;
          return read == kWhole;
        },
        &bytes, &problem);
    saver.join();
    EXPECT_EQ(s.ok(), c.ok) << s.message();
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(ProblemName(problem),
              std::string(ProblemName(c.ok ? SmallFileProblem::kNone
                                           : SmallFileProblem::kMissing)));
    EXPECT_EQ(checked, c.ok ? 1 : 0);
  }
}

}  // namespace
}  // namespace terazi
