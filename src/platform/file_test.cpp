// Whole-file replacement on either platform: the target holds its old bytes
// until Commit, and no new file is ever left beside it.
#include "platform/file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_files.h"

namespace terazi {
namespace {

class FileReplacementTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
};

TEST_F(FileReplacementTest, PiecesOfEverySizeArriveInOrder) {
  // Sizes around the write block (256 KiB): pieces that fill it exactly,
  // cross it, and exceed it while bytes wait in it.
  const size_t kBlock = 256 * 1024;
  const std::vector<std::vector<size_t>> cases = {
      {},
      {0},
      {1, 0, 55},
      {kBlock},
      {kBlock - 1, 1, 1},
      {kBlock - 3, 7},
      {10, kBlock + 5, 3},
      {3 * kBlock + 1},
      {100, 2 * kBlock, kBlock - 100, 2}};
  for (const std::vector<size_t>& sizes : cases) {
    std::string description;
    for (size_t n : sizes) description += std::to_string(n) + " ";
    SCOPED_TRACE("pieces: " + description);
    dir_.Write("TERAZI.txt", "old contents\r\n");
    FileReplacement file;
    Status s = file.Open(dir_.Path("TERAZI.txt"));
    ASSERT_TRUE(s.ok()) << s.message();
    std::string expected;
    for (size_t n : sizes) {
      std::string piece;
      for (size_t i = 0; i < n; ++i) {
        piece += static_cast<char>('a' + (expected.size() + i) % 26);
      }
      expected += piece;
      s = file.Append(piece);
      ASSERT_TRUE(s.ok()) << s.message();
    }
    EXPECT_EQ(dir_.Read("TERAZI.txt"), "old contents\r\n");
    s = file.Commit();
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(dir_.Read("TERAZI.txt"), expected);
    EXPECT_EQ(dir_.EntryCount(), 1) << "no temporary file";
  }
}

TEST_F(FileReplacementTest, WithoutCommitTheOldFileStaysAndNothingIsLeft) {
  dir_.Write("PLU LİSTE.txp", "old\r\n");
  {
    FileReplacement file;
    ASSERT_TRUE(file.Open(dir_.Path("PLU LİSTE.txp")).ok());
    ASSERT_TRUE(file.Append(std::string(600 * 1024, 'x')).ok());
    EXPECT_EQ(dir_.EntryCount(), 2);
  }
  EXPECT_EQ(dir_.Read("PLU LİSTE.txp"), "old\r\n");
  EXPECT_EQ(dir_.EntryCount(), 1);

  // Nor is a file left where there was none.
  {
    FileReplacement file;
    ASSERT_TRUE(file.Open(dir_.Path("TERAZI.txt")).ok());
  }
  EXPECT_FALSE(dir_.Exists("TERAZI.txt"));
  EXPECT_EQ(dir_.EntryCount(), 1);
}

TEST_F(FileReplacementTest, MissingFolderFailsOpenAppendAndCommitAlike) {
  FileReplacement file;
  const Status opened = file.Open(dir_.Path("aktar") + "/TERAZI.txt");
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.code(), 0) << opened.message();
  const Status appended = file.Append("data\r\n");
  const Status committed = file.Commit();
  EXPECT_EQ(appended.message(), opened.message());
  EXPECT_EQ(committed.message(), opened.message());
  EXPECT_EQ(dir_.EntryCount(), 0) << "no folder is created";
}

TEST_F(FileReplacementTest, FailedMoveRemovesTheNewFile) {
  // A folder where the file should be: the move over it fails.
  dir_.Write("keep.txt", "kept");
  ASSERT_TRUE(std::filesystem::create_directory(dir_.Path("TERAZI.txt")));
  FileReplacement file;
  Status s = file.Open(dir_.Path("TERAZI.txt"));
  if (s.ok()) s = file.Append("data\r\n");
  if (s.ok()) s = file.Commit();
  EXPECT_FALSE(s.ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path("TERAZI.txt")));
  EXPECT_EQ(dir_.EntryCount(), 2) << "no temporary file";
  // Once failed, it stays failed with the same reason.
  EXPECT_EQ(file.Commit().message(), s.message());
}

TEST_F(FileReplacementTest, LeftoverOfAnEndedRunIsRemoved) {
  // What a run stopped before its move leaves: its new file, at the name
  // every run uses.
  dir_.Write("TERAZI.txt", "old\r\n");
  dir_.Write("TERAZI.txt.terazi-aktar.tmp", std::string(300000, 'x'));
  EXPECT_EQ(TemporaryPathFor(dir_.Path("TERAZI.txt")),
            dir_.Path("TERAZI.txt.terazi-aktar.tmp"));
  ASSERT_TRUE(ReplaceFileContents(dir_.Path("TERAZI.txt"), "new\r\n").ok());
  EXPECT_EQ(dir_.Read("TERAZI.txt"), "new\r\n");
  EXPECT_EQ(dir_.EntryCount(), 1) << "the leftover is gone";
}

TEST_F(FileReplacementTest, PreparedFilesMoveTogether) {
  // The export's two files: both written and synced, targets untouched,
  // then moved one after the other, each of them alone in the folder.
  dir_.Write("TERAZI.txt", "old scale\r\n");
  dir_.Write("PLU LİSTE.txp", "old list\r\n");
  FileReplacement scale;
  FileReplacement list;
  ASSERT_TRUE(scale.Open(dir_.Path("TERAZI.txt")).ok());
  ASSERT_TRUE(list.Open(dir_.Path("PLU LİSTE.txp")).ok());
  ASSERT_TRUE(scale.Append("new scale\r\n").ok());
  ASSERT_TRUE(list.Append("new list\r\n").ok());
  ASSERT_TRUE(scale.Prepare().ok());
  ASSERT_TRUE(list.Prepare().ok());
  EXPECT_FALSE(scale.Append("late").ok()) << "nothing after Prepare";
  EXPECT_EQ(dir_.Read("TERAZI.txt"), "old scale\r\n");
  EXPECT_EQ(dir_.Read("PLU LİSTE.txp"), "old list\r\n");
  EXPECT_EQ(dir_.EntryCount(), 4);
  ASSERT_TRUE(scale.Move().ok());
  ASSERT_TRUE(list.Move().ok());
  EXPECT_TRUE(scale.SameFolder(list)) << "one folder sync serves both";
  EXPECT_TRUE(scale.SyncFolder().ok());
  EXPECT_EQ(dir_.Read("TERAZI.txt"), "new scale\r\n");
  EXPECT_EQ(dir_.Read("PLU LİSTE.txp"), "new list\r\n");
  EXPECT_EQ(dir_.EntryCount(), 2);
  // The folder's lock went with the last of them: a later replacement in
  // the same folder opens.
  ASSERT_TRUE(ReplaceFileContents(dir_.Path("TERAZI.txt"), "again").ok());
}

TEST_F(FileReplacementTest, FilesInTwoFoldersNeedTwoFolderSyncs) {
  ScratchDir other;
  FileReplacement scale;
  FileReplacement list;
  FileReplacement again;
  ASSERT_TRUE(scale.Open(dir_.Path("TERAZI.txt")).ok());
  ASSERT_TRUE(list.Open(other.Path("PLU LİSTE.txp")).ok());
  ASSERT_TRUE(again.Open(other.Path("LIST2.txp")).ok());
  EXPECT_FALSE(scale.SameFolder(list));
  EXPECT_FALSE(list.SameFolder(scale));
  EXPECT_TRUE(list.SameFolder(again));
  EXPECT_TRUE(scale.SameFolder(scale));
}

TEST_F(FileReplacementTest, ReplaceFileContentsWritesTheBytesWhole) {
  const std::string bytes("1\t\xC7\xDD\x80\r\n\r\n", 8);
  ASSERT_TRUE(ReplaceFileContents(dir_.Path("a.txt"), bytes).ok());
  EXPECT_EQ(dir_.Read("a.txt"), bytes);
  ASSERT_TRUE(ReplaceFileContents(dir_.Path("a.txt"), "").ok());
  EXPECT_EQ(dir_.Read("a.txt"), "");
  EXPECT_EQ(dir_.EntryCount(), 1);
}

}  // namespace
}  // namespace terazi
