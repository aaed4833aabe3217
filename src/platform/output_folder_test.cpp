// Whole-file replacement on either platform: each target holds its old bytes
// until Commit, and no new file is ever left beside it.
#include "platform/output_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "testing/test_files.h"

namespace terazi {
namespace {

// Gives each test its own scratch folder in dir_. Tests that loop over cases and need an empty
// folder for each case make a local ScratchDir instead, because dir_ lasts for the whole test.
class OutputFolderTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
};

// Maps each FileState to a readable name, so an EXPECT_STREQ mismatch prints words such as "kept
// back" instead of an enum's number.
const char* StateName(FileState state) {
  switch (state) {
    case FileState::kNotOpen:
      return "not open";
    case FileState::kWriting:
      return "writing";
    case FileState::kPrepared:
      return "prepared";
    case FileState::kReplaced:
      return "replaced";
    case FileState::kFolderNotSynced:
      return "folder not synced";
    case FileState::kFailed:
      return "failed";
    case FileState::kKeptBack:
      return "kept back";
    case FileState::kNewFileLeft:
      return "new file left";
  }
  // Reached only for a value that matches none of the enumerators above, such as an integer cast
  // to FileState.
  return "?";
}

// The names in `dir`, sorted, each with its bytes (a folder as "/").
std::string Listing(const ScratchDir& dir) {
  // Names are gathered first and then sorted, because directory_iterator gives no fixed order. The
  // resulting string can therefore be compared whole.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(
           std::filesystem::u8path(dir.path()))) {
    // u8path and u8string keep a name like "PLU LİSTE.txp" in UTF-8 on either platform, so it
    // matches the names the tests write.
    names.push_back(e.path().filename().u8string());
  }
  // Sorting is bytewise, so uppercase comes before lowercase. A folder holding "rapor.txt" and
  // "TERAZI.txt" lists TERAZI.txt first, as in the expected strings below.
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) {
    // A folder at a name is shown as "/" and is never read, so a folder planted at a target's name
    // can appear in the expected listing.
    const bool folder =
        std::filesystem::is_directory(std::filesystem::u8path(dir.Path(name)));
    // Each entry ends in a space, so the listing always has a trailing space, and an empty folder
    // gives the empty string.
    listing += name + "=" + (folder ? "/" : dir.Read(name)) + " ";
  }
  return listing;
}

// Whether an OutputFolder of another thread is kept out of `folder` now:
// to the system's lock another thread of this process is as good as
// another process (a Windows mutex belongs to a thread, a Linux flock to
// an open of the folder).
bool BusyForOthers(const ScratchDir& dir) {
  // The probe runs on its own thread and is joined before busy is returned, so busy is read only
  // after the thread has set it. The probe's OutputFolder is destroyed when the lambda ends, so a
  // probe that got the lock releases it before the result is used.
  bool busy = false;
  std::thread other([&]() {
    OutputFolder folder;
    // Only Open is called and nothing is committed. As
    // WithoutCommitTheOldFileStaysAndNothingIsLeft shows, this leaves no probe.txt behind to
    // change a later Listing.
    folder.Add(dir.Path("probe.txt"));
    busy = folder.Open().busy();
  });
  other.join();
  return busy;
}

TEST_F(OutputFolderTest, PiecesOfEverySizeArriveInOrder) {
  // Sizes around the write block (256 KiB): pieces that fill it exactly,
  // cross it, and exceed it while bytes wait in it.
  const size_t kBlock = 256 * 1024;
  // The cases are: no pieces; a single empty piece; an exact block; a block short by one and then
  // crossing it; a piece crossing a partly filled block (262141 bytes then 7 ends 4 bytes into the
  // second block); a piece over a block after 10 waiting bytes; several blocks plus one; and a
  // mix.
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
    // dir_ is shared by every case, so the old contents are written again each time, and each
    // folder is destroyed at the end of its iteration.
    dir_.Write("TERAZI.txt", "old contents\r\n");
    OutputFolder folder;
    FileWriter& file = folder.Add(dir_.Path("TERAZI.txt"));
    Status s = folder.Open();
    ASSERT_TRUE(s.ok()) << s.message();
    ASSERT_EQ(file.state(), FileState::kWriting) << file.status().message();
    std::string expected;
    for (size_t n : sizes) {
      std::string piece;
      for (size_t i = 0; i < n; ++i) {
        // Each byte is the letter for its offset in the whole file, modulo 26; for example, offset
        // 27 gets 'b'. A piece written twice, dropped or reordered therefore changes the bytes.
        piece += static_cast<char>('a' + (expected.size() + i) % 26);
      }
      expected += piece;
      s = file.Append(piece);
      ASSERT_TRUE(s.ok()) << s.message();
    }
    // Even after several blocks have gone out, the target still holds its old bytes until Commit.
    EXPECT_EQ(dir_.Read("TERAZI.txt"), "old contents\r\n");
    folder.Commit();
    EXPECT_EQ(file.state(), FileState::kReplaced) << file.status().message();
    EXPECT_EQ(dir_.Read("TERAZI.txt"), expected);
    // A count of one shows that the new file took the target's place, rather than a copy being
    // left beside it.
    EXPECT_EQ(dir_.EntryCount(), 1) << "no temporary file";
  }
}

TEST_F(OutputFolderTest, WithoutCommitTheOldFileStaysAndNothingIsLeft) {
  dir_.Write("PLU LİSTE.txp", "old\r\n");
  {
    OutputFolder folder;
    FileWriter& file = folder.Add(dir_.Path("PLU LİSTE.txp"));
    ASSERT_TRUE(folder.Open().ok());
    // 600 KiB is more than two 256 KiB blocks, so bytes reach the new file on disk before the
    // folder goes.
    ASSERT_TRUE(file.Append(std::string(600 * 1024, 'x')).ok());
    // The two entries are the old target and the new file being written beside it.
    EXPECT_EQ(dir_.EntryCount(), 2);
  }
  // The folder was destroyed without Commit: the new file is removed and the old bytes stay.
  EXPECT_EQ(dir_.Read("PLU LİSTE.txp"), "old\r\n");
  EXPECT_EQ(dir_.EntryCount(), 1);

  // Nor is a file left where there was none.
  {
    // Only Open is called, for a target that never existed.
    OutputFolder folder;
    folder.Add(dir_.Path("TERAZI.txt"));
    ASSERT_TRUE(folder.Open().ok());
  }
  EXPECT_FALSE(dir_.Exists("TERAZI.txt"));
  EXPECT_EQ(dir_.EntryCount(), 1);
}

TEST_F(OutputFolderTest, MissingFolderFailsOpenAppendAndCommitAlike) {
  OutputFolder folder;
  FileWriter& file = folder.Add(dir_.Path("aktar") + "/TERAZI.txt");
  const Status opened = folder.Open();
  // A missing folder does not fail Open as a whole. Its failure is recorded on the file alone,
  // leaving the folder's other files free to go on.
  ASSERT_TRUE(opened.ok()) << "the folder's failure is the file's";
  EXPECT_EQ(file.state(), FileState::kFailed);
  EXPECT_NE(file.status().code(), 0) << file.status().message();
  const Status appended = file.Append("data\r\n");
  folder.Commit();
  EXPECT_EQ(file.state(), FileState::kFailed);
  EXPECT_EQ(file.status().message(), appended.message());
  // No entry at all shows that the missing "aktar" folder was not created to make room for the
  // file.
  EXPECT_EQ(dir_.EntryCount(), 0) << "no folder is created";
}

TEST_F(OutputFolderTest, FailedMoveRemovesTheNewFile) {
  // A folder where the file should be: the move over it fails.
  dir_.Write("keep.txt", "kept");
  // A folder at the target's name makes the final move fail after the writing has succeeded.
  ASSERT_TRUE(std::filesystem::create_directory(dir_.Path("TERAZI.txt")));
  OutputFolder folder;
  FileWriter& file = folder.Add(dir_.Path("TERAZI.txt"));
  ASSERT_TRUE(folder.Open().ok());
  ASSERT_TRUE(file.Append("data\r\n").ok());
  folder.Commit();
  // The outcome is copied here so that the second Commit and the later Append can be checked
  // against the same reason.
  const FileOutcome outcome = file.outcome();
  EXPECT_EQ(outcome.state, FileState::kFailed);
  EXPECT_FALSE(outcome.status.ok());
  EXPECT_TRUE(std::filesystem::is_directory(dir_.Path("TERAZI.txt")));
  // The two entries are keep.txt and the folder at TERAZI.txt; the new file was removed after the
  // move failed.
  EXPECT_EQ(dir_.EntryCount(), 2) << "no temporary file";
  // Once failed, it stays failed with the same reason.
  folder.Commit();
  EXPECT_EQ(file.status().message(), outcome.status.message());
  EXPECT_EQ(file.Append("more").message(), outcome.status.message());
}

TEST_F(OutputFolderTest, LeftoverOfAnEndedRunIsRemoved) {
  // What a run stopped before its move leaves: its new file, at the name
  // every run uses.
  dir_.Write("TERAZI.txt", "old\r\n");
  dir_.Write("TERAZI.txt.terazi-aktar.tmp", std::string(300000, 'x'));
  // The new file's name is fixed, the target's name plus ".terazi-aktar.tmp". Every run therefore
  // writes at the same name, and an ended run's leftover sits exactly there.
  EXPECT_EQ(TemporaryPathFor(dir_.Path("TERAZI.txt")),
            dir_.Path("TERAZI.txt.terazi-aktar.tmp"));
  ASSERT_TRUE(ReplaceFileContents(dir_.Path("TERAZI.txt"), "new\r\n").ok());
  EXPECT_EQ(dir_.Read("TERAZI.txt"), "new\r\n");
  EXPECT_EQ(dir_.EntryCount(), 1) << "the leftover is gone";
}

void MakeReadOnly(const std::string& path) {
  // Clears every write bit and leaves the read and execute bits as they were.
  std::filesystem::permissions(std::filesystem::u8path(path),
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
}

void MakeFolderAt(const std::string& path) {
  // The old file is removed first, because create_directory does not put a folder in place of an
  // existing file.
  std::filesystem::remove(std::filesystem::u8path(path));
  std::filesystem::create_directory(std::filesystem::u8path(path));
}

// Two files in one folder, as the export writes them: what each outcome
// leaves of both targets' bytes and names, and the outcomes by name. A file
// that fails before the moves leaves both targets as they were.
TEST_F(OutputFolderTest, EachCommitOutcomeLeavesBothFilesWhole) {
  const std::string kScale = "TERAZI.txt";
  // The non-ASCII letter checks that the UTF-8 names pass through opening, moving and Listing
  // unchanged.
  const std::string kList = "PLU LİSTE.txp";
  const struct {
    const char* what;
    void (*before)(const ScratchDir& dir);  // after the old files are made
    std::string list_name;  // where the list goes, when not beside the scale
    FileState scale;
    FileState list;
    std::string after;  // Listing() of the folder after the commit
    // Between Open and Commit, while the files are written.
    void (*meanwhile)(const ScratchDir& dir) = nullptr;
  } cases[] = {
      {"both written", nullptr, "", FileState::kReplaced, FileState::kReplaced,
       "PLU LİSTE.txp=new list TERAZI.txt=new scale "},
      {"neither there before",
       [](const ScratchDir& dir) {
         std::filesystem::remove(
             std::filesystem::u8path(dir.Path("TERAZI.txt")));
         std::filesystem::remove(
             std::filesystem::u8path(dir.Path("PLU LİSTE.txp")));
       },
       "", FileState::kReplaced, FileState::kReplaced,
       "PLU LİSTE.txp=new list TERAZI.txt=new scale "},
      {"leftovers of an ended run",
       [](const ScratchDir& dir) {
         dir.Write("TERAZI.txt.terazi-aktar.tmp", "left");
         dir.Write("PLU LİSTE.txp.terazi-aktar.tmp", "left");
       },
       "", FileState::kReplaced, FileState::kReplaced,
       "PLU LİSTE.txp=new list TERAZI.txt=new scale "},
      {"the list's folder missing", nullptr, "yok/PLU LİSTE.txp",
       FileState::kKeptBack, FileState::kFailed,
       "PLU LİSTE.txp=old list TERAZI.txt=old scale "},
      {"a folder at the scale file's name",
       [](const ScratchDir& dir) { MakeFolderAt(dir.Path("TERAZI.txt")); }, "",
       FileState::kFailed, FileState::kKeptBack,
       "PLU LİSTE.txp=old list TERAZI.txt=/ "},
      {"a folder at the list's name",
       [](const ScratchDir& dir) { MakeFolderAt(dir.Path("PLU LİSTE.txp")); },
       "", FileState::kKeptBack, FileState::kFailed,
       "PLU LİSTE.txp=/ TERAZI.txt=old scale "},
      {"the scale file read-only",
       [](const ScratchDir& dir) { MakeReadOnly(dir.Path("TERAZI.txt")); }, "",
       FileState::kFailed, FileState::kKeptBack,
       "PLU LİSTE.txp=old list TERAZI.txt=old scale "},
      {"the list read-only",
       [](const ScratchDir& dir) { MakeReadOnly(dir.Path("PLU LİSTE.txp")); },
       "", FileState::kKeptBack, FileState::kFailed,
       "PLU LİSTE.txp=old list TERAZI.txt=old scale "},
      {"both read-only",
       [](const ScratchDir& dir) {
         MakeReadOnly(dir.Path("TERAZI.txt"));
         MakeReadOnly(dir.Path("PLU LİSTE.txp"));
       },
       "", FileState::kFailed, FileState::kFailed,
       "PLU LİSTE.txp=old list TERAZI.txt=old scale "},
      // Made so after the files were opened: found just before the moves.
      {"the list made read-only while written", nullptr, "",
       FileState::kKeptBack, FileState::kFailed,
       "PLU LİSTE.txp=old list TERAZI.txt=old scale ",
       [](const ScratchDir& dir) { MakeReadOnly(dir.Path("PLU LİSTE.txp")); }},
      {"a folder made at the list's name while written", nullptr, "",
       FileState::kKeptBack, FileState::kFailed,
       "PLU LİSTE.txp=/ TERAZI.txt=old scale ",
       [](const ScratchDir& dir) { MakeFolderAt(dir.Path("PLU LİSTE.txp")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write(kScale, "old scale");
    dir.Write(kList, "old list");
    if (c.before != nullptr) c.before(dir);
    const std::string scale_path = dir.Path(kScale);
    const std::string list_path =
        dir.Path(c.list_name.empty() ? kList : c.list_name);
    {
      OutputFolder folder;
      FileWriter& scale = folder.Add(scale_path);
      FileWriter& list = folder.Add(list_path);
      ASSERT_TRUE(folder.Open().ok());
      (void)scale.Append("new scale");
      (void)list.Append("new list");
      // The fault is made after both files have been opened and written, so it can be found only
      // by the check just before the moves.
      if (c.meanwhile != nullptr) c.meanwhile(dir);
      folder.Commit();
      for (const auto& [file, state] :
           {std::make_pair(&scale, c.scale), std::make_pair(&list, c.list)}) {
        const FileOutcome outcome = file->outcome();
        EXPECT_STREQ(StateName(outcome.state), StateName(state))
            << file->path();
        EXPECT_EQ(outcome.status.ok(), state == FileState::kReplaced)
            << file->path() << ": " << outcome.status.message();
        // The system's reason is the failed file's; one kept back has none.
        if (state == FileState::kFailed) {
          EXPECT_NE(outcome.status.code(), 0);
        }
        if (state == FileState::kKeptBack) {
          EXPECT_EQ(outcome.status.code(), 0);
        }
      }
      EXPECT_TRUE(BusyForOthers(dir)) << "held until the folder goes";
    }
    EXPECT_FALSE(BusyForOthers(dir));
    EXPECT_EQ(Listing(dir), c.after);
    for (const std::string& path : {scale_path, list_path}) {
      // The write bit is added back so the scratch folder can be deleted. The error_code overload
      // keeps a missing path, such as the list under "yok", from throwing.
      std::error_code ignored;
      std::filesystem::permissions(std::filesystem::u8path(path),
                                   std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
}

// A second Open and Commit, as a file written after the pair: it is put in
// place on its own, whatever became of the files committed before, which
// keep their outcomes.
TEST_F(OutputFolderTest, EachCommitReplacesTheFilesOpenedSinceTheLastOne) {
  dir_.Write("TERAZI.txt", "old scale");
  dir_.Write("PLU LİSTE.txp", "old list");
  // Making the scale file read-only fails it in the first commit, which keeps the list back.
  MakeReadOnly(dir_.Path("TERAZI.txt"));
  OutputFolder folder;
  FileWriter& scale = folder.Add(dir_.Path("TERAZI.txt"));
  FileWriter& list = folder.Add(dir_.Path("PLU LİSTE.txp"));
  ASSERT_TRUE(folder.Open().ok());
  (void)list.Append("new list");
  folder.Commit();
  const FileOutcome first = scale.outcome();
  EXPECT_STREQ(StateName(first.state), "failed");
  EXPECT_STREQ(StateName(list.state()), "kept back");

  FileWriter& report = folder.Add(dir_.Path("rapor.txt"));
  ASSERT_TRUE(folder.Open().ok());
  EXPECT_EQ(scale.state(), FileState::kFailed) << "not opened again";
  ASSERT_TRUE(report.Append("report").ok());
  folder.Commit();
  EXPECT_STREQ(StateName(scale.state()), "failed");
  EXPECT_STREQ(StateName(list.state()), "kept back");
  EXPECT_STREQ(StateName(report.state()), "replaced");
  EXPECT_EQ(scale.status().message(), first.status.message());
  std::filesystem::permissions(std::filesystem::u8path(dir_.Path("TERAZI.txt")),
                               std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  // The list stays kept back with its old bytes, and only rapor.txt, from the second batch, was
  // written.
  EXPECT_EQ(Listing(dir_),
            "PLU LİSTE.txp=old list TERAZI.txt=old scale rapor.txt=report ");

  // A file of the later commit that fails leaves the earlier ones as they
  // are.
  FileWriter& again = folder.Add(dir_.Path("yok") + "/rapor.txt");
  ASSERT_TRUE(folder.Open().ok());
  folder.Commit();
  EXPECT_STREQ(StateName(report.state()), "replaced");
  EXPECT_STREQ(StateName(again.state()), "failed");
  EXPECT_EQ(dir_.Read("rapor.txt"), "report");
}

TEST_F(OutputFolderTest, FilesInTwoFoldersAreEachLockedOnce) {
  ScratchDir other;
  OutputFolder folder;
  FileWriter& scale = folder.Add(dir_.Path("TERAZI.txt"));
  // Two of the three files share a folder. Open must still succeed and leave both folders locked.
  FileWriter& list = folder.Add(other.Path("PLU LİSTE.txp"));
  FileWriter& again = folder.Add(other.Path("LIST2.txp"));
  ASSERT_TRUE(folder.Open().ok());
  EXPECT_TRUE(BusyForOthers(dir_));
  EXPECT_TRUE(BusyForOthers(other));
  for (FileWriter* file : {&scale, &list, &again}) {
    // Each file's content is its own path, so bytes sent to the wrong target would show up in the
    // Read checks.
    ASSERT_TRUE(file->Append(file->path()).ok());
  }
  folder.Commit();
  for (FileWriter* file : {&scale, &list, &again}) {
    EXPECT_EQ(file->state(), FileState::kReplaced) << file->path();
  }
  EXPECT_EQ(dir_.Read("TERAZI.txt"), dir_.Path("TERAZI.txt"));
  EXPECT_EQ(other.Read("LIST2.txp"), other.Path("LIST2.txp"));
  // A file that has been replaced takes no more bytes.
  EXPECT_FALSE(scale.Append("late").ok()) << "nothing after the commit";
}

TEST_F(OutputFolderTest, ReplaceFileContentsWritesTheBytesWhole) {
  const std::string bytes("1\t\xC7\xDD\x80\r\n\r\n", 8);
  // Non-ASCII bytes and CR LF pairs must come back exactly, with no line-ending or encoding
  // translation.
  ASSERT_TRUE(ReplaceFileContents(dir_.Path("a.txt"), bytes).ok());
  EXPECT_EQ(dir_.Read("a.txt"), bytes);
  // Empty contents give an empty file at the name, not a missing one.
  ASSERT_TRUE(ReplaceFileContents(dir_.Path("a.txt"), "").ok());
  EXPECT_EQ(dir_.Read("a.txt"), "");
  EXPECT_EQ(dir_.EntryCount(), 1);
}

TEST_F(OutputFolderTest, WriterAddedAfterCommitIsCommittedInASecondBatch) {
  dir_.Write("TERAZI.txt", "old\r\n");
  dir_.Write("rapor.txt", "old report\r\n");
  OutputFolder folder;
  FileWriter& first = folder.Add(dir_.Path("TERAZI.txt"));
  ASSERT_TRUE(folder.Open().ok());
  ASSERT_TRUE(first.Append("new\r\n").ok());
  folder.Commit();
  ASSERT_EQ(first.state(), FileState::kReplaced);
  // The lock is held between batches, so no other writer can get in between the first Commit and
  // the second Open.
  EXPECT_TRUE(BusyForOthers(dir_)) << "the lock is held between the batches";

  FileWriter& second = folder.Add(dir_.Path("rapor.txt"));
  ASSERT_TRUE(folder.Open().ok());
  EXPECT_EQ(first.state(), FileState::kReplaced) << "untouched by Open";
  ASSERT_EQ(second.state(), FileState::kWriting) << second.status().message();
  ASSERT_TRUE(second.Append("new report\r\n").ok());
  // In the second batch too, the target keeps its old bytes until Commit.
  EXPECT_EQ(dir_.Read("rapor.txt"), "old report\r\n");
  folder.Commit();
  EXPECT_STREQ(StateName(second.state()), "replaced");
  EXPECT_STREQ(StateName(first.state()), "replaced");
  EXPECT_EQ(Listing(dir_), "TERAZI.txt=new\r\n rapor.txt=new report\r\n ");
  EXPECT_TRUE(BusyForOthers(dir_)) << "the lock is held after both";
}

TEST_F(OutputFolderTest, RemoveTakesAFileAwayUnderTheLock) {
  // What stands at the name before, whether Remove succeeds, and what is
  // left.
  struct Case {
    const char* name;
    void (*make)(const ScratchDir& dir);
    bool removed;
    bool read_only;
    const char* left;
  };
  // The cases cover: an ordinary file, which is removed; nothing at the name, which counts as
  // success; a folder, which is refused without the read-only cause; and a file with no write
  // bits, which is refused with cause kReadOnly.
  const Case cases[] = {
      {"a file", [](const ScratchDir& d) { d.Write("rapor.txt", "x"); }, true,
       false, "TERAZI.txt=new "},
      {"nothing", [](const ScratchDir&) {}, true, false, "TERAZI.txt=new "},
      {"a folder",
       [](const ScratchDir& d) {
         std::filesystem::create_directory(
             std::filesystem::u8path(d.Path("rapor.txt")));
       },
       false, false, "TERAZI.txt=new rapor.txt=/ "},
      {"a read-only file",
       [](const ScratchDir& d) {
         d.Write("rapor.txt", "x");
         std::filesystem::permissions(
             std::filesystem::u8path(d.Path("rapor.txt")),
             std::filesystem::perms::owner_write |
                 std::filesystem::perms::group_write |
                 std::filesystem::perms::others_write,
             std::filesystem::perm_options::remove);
       },
       false, true, "TERAZI.txt=new rapor.txt=x "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.Write("TERAZI.txt", "old");
    c.make(dir);
    OutputFolder folder;
    FileWriter& file = folder.Add(dir.Path("TERAZI.txt"));
    ASSERT_TRUE(folder.Open().ok());
    ASSERT_TRUE(file.Append("new").ok());
    folder.Commit();
    ASSERT_EQ(file.state(), FileState::kReplaced);
    const Status s = folder.Remove(dir.Path("rapor.txt"));
    EXPECT_EQ(s.ok(), c.removed) << s.message();
    EXPECT_EQ(s.cause() == Status::Cause::kReadOnly, c.read_only);
    EXPECT_TRUE(BusyForOthers(dir));
    EXPECT_EQ(Listing(dir), c.left);
    // So that the scratch folder can go (Windows deletes no read-only file).
    std::error_code ignored;
    // The write bit is added back so the read-only case's file can be deleted with the scratch
    // folder; for the other cases the error is ignored.
    std::filesystem::permissions(std::filesystem::u8path(dir.Path("rapor.txt")),
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
  }
}

TEST_F(OutputFolderTest, RemoveTakesTheLockAndIsKeptOutWhenBusy) {
  dir_.Write("rapor.txt", "x");
  {
    OutputFolder folder;
    ASSERT_TRUE(folder.Remove(dir_.Path("rapor.txt")).ok());
    EXPECT_FALSE(dir_.Exists("rapor.txt"));
    EXPECT_TRUE(BusyForOthers(dir_));
  }
  dir_.Write("rapor.txt", "x");
  OutputFolder holder;
  holder.Add(dir_.Path("TERAZI.txt"));
  ASSERT_TRUE(holder.Open().ok());
  std::thread other([&]() {
    OutputFolder folder;
    const Status s = folder.Remove(dir_.Path("rapor.txt"));
    EXPECT_TRUE(s.busy()) << s.message();
  });
  other.join();
  EXPECT_EQ(dir_.Read("rapor.txt"), "x");
}

}  // namespace
}  // namespace terazi
