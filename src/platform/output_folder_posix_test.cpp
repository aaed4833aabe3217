// What the POSIX replacement keeps and refuses: a write failing midway, as
// on a full disk (a file size limit makes the system refuse the bytes past
// it, EFBIG); things planted at the new file's name; the permissions, links
// and read-only mode the user set on a target; another process's lock, and
// the lock held by the exporting thread while another one writes; a folder
// that cannot be made durable after the moves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/output_folder.h"
#include "testing/taken_descriptors.h"
#include "testing/test_files.h"

namespace terazi {
namespace {

// Limits the size of files this process writes while it lives; past the
// limit a write fails instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit limit = old_limit_;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0) << errno;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_limit_{};
  void (*old_handler_)(int) = SIG_DFL;
};

TEST(OutputFolderPosixTest, WriteFailingMidwayKeepsTheOldFileWhole) {
  ScratchDir dir;
  dir.Write("TERAZI.txt", "old\r\n");
  OutputFolder folder;
  FileWriter& file = folder.Add(dir.Path("TERAZI.txt"));
  ASSERT_TRUE(folder.Open().ok());
  Status s;
  {
    FileSizeLimit limit(1024 * 1024);
    const std::string line(56, 'x');
    for (int i = 0; i < 100000 && s.ok(); ++i) s = file.Append(line);
  }
  ASSERT_FALSE(s.ok()) << "5.6 MB went past a 1 MiB limit";
  EXPECT_EQ(s.code(), EFBIG) << s.message();
  EXPECT_EQ(dir.EntryCount(), 1) << "the new file went at once";
  folder.Commit();
  EXPECT_EQ(file.state(), FileState::kFailed);
  EXPECT_EQ(file.status().message(), s.message());
  EXPECT_EQ(dir.Read("TERAZI.txt"), "old\r\n");
  EXPECT_EQ(dir.EntryCount(), 1) << "no temporary file";
}

// The pair as the export writes it, each fault real: one file refused
// before the moves leaves both targets with their old bytes, the other one
// kept back and no new file left; a file that another process holds open,
// or has locked, never stands in a rename's way here.
TEST(OutputFolderPosixTest, BothFilesOrNeither) {
  const std::string kScale = "TERAZI.txt";
  const std::string kList = "PLU LİSTE.txp";
  const struct {
    const char* what;
    // After the old files are made; may hold a descriptor open in *fd.
    void (*before)(const ScratchDir& dir, int* fd);
    bool list_write_fails;  // its bytes go past a file size limit
    FileState scale;
    FileState list;
    int list_error;  // the list's errno, 0 when it is not the one failed
    const char* scale_after;
    const char* list_after;
  } cases[] = {
      {"the list's new file cannot be created",
       [](const ScratchDir& dir, int*) {
         ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(
             TemporaryPathFor(dir.Path("PLU LİSTE.txp")))));
       },
       false, FileState::kKeptBack, FileState::kFailed, EISDIR, "old scale",
       "old list"},
      {"the list's write fails", nullptr, true, FileState::kKeptBack,
       FileState::kFailed, EFBIG, "old scale", "old list"},
      {"the list read-only",
       [](const ScratchDir& dir, int*) {
         ASSERT_EQ(::chmod(dir.Path("PLU LİSTE.txp").c_str(), 0444), 0);
       },
       false, FileState::kKeptBack, FileState::kFailed, EACCES, "old scale",
       "old list"},
      {"the scale file held open and locked",
       [](const ScratchDir& dir, int* fd) {
         *fd = ::open(dir.Path("TERAZI.txt").c_str(), O_RDWR);
         ASSERT_GE(*fd, 0);
         ASSERT_EQ(::flock(*fd, LOCK_EX | LOCK_NB), 0);
       },
       false, FileState::kReplaced, FileState::kReplaced, 0, "new scale",
       "new list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write(kScale, "old scale");
    dir.Write(kList, "old list");
    int held = -1;
    if (c.before != nullptr) c.before(dir, &held);
    {
      OutputFolder folder;
      FileWriter& scale = folder.Add(dir.Path(kScale));
      FileWriter& list = folder.Add(dir.Path(kList));
      ASSERT_TRUE(folder.Open().ok());
      (void)scale.Append("new scale");
      if (c.list_write_fails) {
        FileSizeLimit limit(1024 * 1024);
        (void)list.Append(std::string(2 * 1024 * 1024, 'x'));
      } else {
        (void)list.Append("new list");
      }
      folder.Commit();
      EXPECT_EQ(scale.state(), c.scale) << scale.status().message();
      EXPECT_EQ(list.state(), c.list) << list.status().message();
      EXPECT_EQ(list.status().code(), c.list_error) << list.status().message();
    }
    if (held >= 0) ::close(held);
    ::chmod(dir.Path(kList).c_str(), 0644);
    EXPECT_EQ(dir.Read(kScale), c.scale_after);
    EXPECT_EQ(dir.Read(kList), c.list_after);
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::u8path(TemporaryPathFor(dir.Path(kScale)))));
  }
}

// Whether another process could take the folder's lock now: a lock on a
// descriptor of its own meets this process's lock as another process's would.
bool OthersCanLock(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_GE(fd, 0);
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return locked;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

TEST(OutputFolderPosixTest, NothingPlantedAtTheNewFilesNameIsFollowed) {
  // Whoever can write in the folder may put a link or a FIFO at the name
  // the next run will use; the file it leads to is never written, and the
  // run neither blocks nor fails.
  struct Case {
    const char* what;
    void (*plant)(const std::string& at, const std::string& victim);
  };
  const std::vector<Case> cases = {
      {"symlink",
       [](const std::string& at, const std::string& victim) {
         ASSERT_EQ(::symlink(victim.c_str(), at.c_str()), 0);
       }},
      {"dangling symlink",
       [](const std::string& at, const std::string& victim) {
         ASSERT_EQ(::symlink((victim + ".new").c_str(), at.c_str()), 0);
       }},
      {"hard link",
       [](const std::string& at, const std::string& victim) {
         ASSERT_EQ(::link(victim.c_str(), at.c_str()), 0);
       }},
      {"FIFO",
       [](const std::string& at, const std::string&) {
         ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScratchDir elsewhere;
    elsewhere.Write("victim", "precious\n");
    dir.Write("TERAZI.txt", "old\r\n");
    c.plant(TemporaryPathFor(dir.Path("TERAZI.txt")), elsewhere.Path("victim"));
    const Status s = ReplaceFileContents(dir.Path("TERAZI.txt"), "new\r\n");
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(elsewhere.Read("victim"), "precious\n");
    EXPECT_FALSE(elsewhere.Exists("victim.new"));
    EXPECT_EQ(elsewhere.EntryCount(), 1);
    EXPECT_EQ(dir.Read("TERAZI.txt"), "new\r\n");
    EXPECT_TRUE(S_ISREG(ModeOf(dir.Path("TERAZI.txt"))));
    EXPECT_EQ(dir.EntryCount(), 1);
  }
}

TEST(OutputFolderPosixTest, AFolderAtTheNewFilesNameFailsClearly) {
  ScratchDir dir;
  dir.Write("TERAZI.txt", "old\r\n");
  ASSERT_TRUE(std::filesystem::create_directory(
      TemporaryPathFor(dir.Path("TERAZI.txt"))));
  const Status s = ReplaceFileContents(dir.Path("TERAZI.txt"), "new\r\n");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code(), EISDIR) << s.message();
  EXPECT_EQ(dir.Read("TERAZI.txt"), "old\r\n");
}

TEST(OutputFolderPosixTest, PermissionsOfTheOldFileAreKept) {
  for (const mode_t mode : {0600, 0640, 0604, 0666, 0755, 0200}) {
    SCOPED_TRACE(std::to_string(mode));
    ScratchDir dir;
    dir.Write("TERAZI.txt", "old\r\n");
    ASSERT_EQ(::chmod(dir.Path("TERAZI.txt").c_str(), mode), 0);
    const Status s = ReplaceFileContents(dir.Path("TERAZI.txt"), "new\r\n");
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(ModeOf(dir.Path("TERAZI.txt")) & 07777, mode);
    EXPECT_EQ(::chmod(dir.Path("TERAZI.txt").c_str(), 0600), 0);
    EXPECT_EQ(dir.Read("TERAZI.txt"), "new\r\n");
  }
}

TEST(OutputFolderPosixTest, OwnerAndGroupAreKeptWhereTheProcessMay) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root may give a file to another user";
  }
  ScratchDir dir;
  dir.Write("TERAZI.txt", "old\r\n");
  ASSERT_EQ(::chown(dir.Path("TERAZI.txt").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(dir.Path("TERAZI.txt").c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFileContents(dir.Path("TERAZI.txt"), "new\r\n").ok());
  struct stat st;
  ASSERT_EQ(::stat(dir.Path("TERAZI.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Read("TERAZI.txt"), "new\r\n");
}

TEST(OutputFolderPosixTest, ReadOnlyFileIsRefusedEvenToRoot) {
  // Windows refuses a read-only file to administrators too.
  for (const mode_t mode : {0444, 0400, 0000}) {
    SCOPED_TRACE(std::to_string(mode));
    ScratchDir dir;
    dir.Write("TERAZI.txt", "old\r\n");
    dir.Write("TERAZI.txt.terazi-aktar.tmp", "leftover");
    ASSERT_EQ(::chmod(dir.Path("TERAZI.txt").c_str(), mode), 0);
    const Status s = ReplaceFileContents(dir.Path("TERAZI.txt"), "new\r\n");
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.code(), EACCES) << s.message();
    EXPECT_EQ(ModeOf(dir.Path("TERAZI.txt")) & 07777, mode);
    ASSERT_EQ(::chmod(dir.Path("TERAZI.txt").c_str(), 0600), 0);
    EXPECT_EQ(dir.Read("TERAZI.txt"), "old\r\n");
  }
}

TEST(OutputFolderPosixTest, SymlinkedTargetKeepsItsLink) {
  // The link stays; the file it names gets the new bytes, its new file made
  // beside it: relative and absolute links, a chain, one into another
  // folder, and one naming a file that is not there yet.
  struct Case {
    const char* what;
    std::string link_text;  // "@" stands for the other folder
    std::string named;      // the named file, in the other folder
  };
  const std::vector<Case> cases = {
      {"relative, same folder", "real.txt", ""},
      {"absolute, other folder", "@/real.txt", "real.txt"},
      {"chain", "hop", "real.txt"},
      {"dangling", "@/new.txt", "new.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScratchDir other;
    std::string link_text = c.link_text;
    if (link_text[0] == '@') link_text = other.path() + link_text.substr(1);
    if (c.link_text == "hop") {
      ASSERT_EQ(
          ::symlink(other.Path("real.txt").c_str(), dir.Path("hop").c_str()),
          0);
    }
    const ScratchDir& holder = c.named.empty() ? dir : other;
    const std::string named = c.named.empty() ? "real.txt" : c.named;
    if (c.link_text != "@/new.txt") holder.Write(named, "old\r\n");
    ASSERT_EQ(::symlink(link_text.c_str(), dir.Path("TERAZI.txt").c_str()), 0);
    // The file named by the link is replaced in its own folder, whose lock
    // the folder takes as well.
    {
      OutputFolder folder;
      folder.Add(dir.Path("TERAZI.txt"));
      folder.Add(dir.Path("PLU.txp"));
      ASSERT_TRUE(folder.Open().ok());
      EXPECT_FALSE(OthersCanLock(dir.path()));
      EXPECT_EQ(OthersCanLock(other.path()), c.named.empty());
    }
    const Status s = ReplaceFileContents(dir.Path("TERAZI.txt"), "new\r\n");
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_TRUE(S_ISLNK(ModeOf(dir.Path("TERAZI.txt"))));
    EXPECT_EQ(holder.Read(named), "new\r\n");
    EXPECT_EQ(dir.Read("TERAZI.txt"), "new\r\n");
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(TemporaryPathFor(holder.Path(named)))));
  }
}

TEST(OutputFolderPosixTest, LoopOfLinksFailsAndStays) {
  ScratchDir dir;
  ASSERT_EQ(::symlink("b", dir.Path("TERAZI.txt").c_str()), 0);
  ASSERT_EQ(::symlink("TERAZI.txt", dir.Path("b").c_str()), 0);
  const Status s = ReplaceFileContents(dir.Path("TERAZI.txt"), "new\r\n");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code(), ELOOP) << s.message();
  EXPECT_TRUE(S_ISLNK(ModeOf(dir.Path("TERAZI.txt"))));
  EXPECT_TRUE(S_ISLNK(ModeOf(dir.Path("b"))));
  EXPECT_EQ(dir.EntryCount(), 2);
}

TEST(OutputFolderPosixTest, AnotherProcesssReplacementIsLeftAlone) {
  // Another process holds the folder (its lock, its new file being written):
  // Open fails at once and touches neither file.
  ScratchDir dir;
  dir.Write("TERAZI.txt", "old\r\n");
  dir.Write("TERAZI.txt.terazi-aktar.tmp", "being written");
  const int other = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  {
    OutputFolder folder;
    FileWriter& file = folder.Add(dir.Path("TERAZI.txt"));
    const Status s = folder.Open();
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.busy()) << s.message();
    EXPECT_EQ(file.state(), FileState::kNotOpen);
    EXPECT_FALSE(file.Append("x").ok());
  }
  EXPECT_EQ(dir.Read("TERAZI.txt.terazi-aktar.tmp"), "being written");
  EXPECT_EQ(dir.Read("TERAZI.txt"), "old\r\n");
  ::close(other);

  // Once it is gone, its new file is a leftover, and the lock is held for
  // the folder's life.
  {
    OutputFolder folder;
    FileWriter& file = folder.Add(dir.Path("TERAZI.txt"));
    ASSERT_TRUE(folder.Open().ok());
    EXPECT_FALSE(OthersCanLock(dir.path())) << "held while open";
    ASSERT_TRUE(file.Append("new\r\n").ok());
    folder.Commit();
    EXPECT_EQ(file.state(), FileState::kReplaced);
    EXPECT_FALSE(OthersCanLock(dir.path())) << "held after the commit";
  }
  EXPECT_TRUE(OthersCanLock(dir.path())) << "let go with the folder";
  EXPECT_EQ(dir.Read("TERAZI.txt"), "new\r\n");
  EXPECT_EQ(dir.EntryCount(), 1);
}

// Whether an OutputFolder of another process finds `dir` busy now: a child
// process opens one and tells by its exit status.
bool BusyForAnotherProcess(const ScratchDir& dir) {
  const pid_t child = ::fork();
  if (child == 0) {
    int code;
    {
      OutputFolder folder;
      folder.Add(dir.Path("probe.txt"));
      const Status s = folder.Open();
      code = s.busy() ? 10 : s.ok() ? 11 : 12;
    }
    ::_exit(code);
  }
  EXPECT_GT(child, 0) << errno;
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_NE(WEXITSTATUS(status), 12);
  return WEXITSTATUS(status) == 10;
}

// The moves done, the folder is opened to be synced; a process that may
// open no more descriptors is refused (EMFILE). Both files were moved, so
// both hold the new bytes, and both are told as not made durable. (Nothing
// a test can do makes fsync itself fail on a sound disk; its failure is
// told the same way.)
TEST(OutputFolderPosixTest, AFolderNotMadeDurableLeavesTheFilesReplaced) {
  ScratchDir dir;
  dir.Write("TERAZI.txt", "old scale");
  dir.Write("PLU LİSTE.txp", "old list");
  Status scale_status;
  Status list_status;
  FileState scale_state;
  FileState list_state;
  {
    TakenDescriptors taken;
    OutputFolder folder;
    FileWriter& scale = folder.Add(dir.Path("TERAZI.txt"));
    FileWriter& list = folder.Add(dir.Path("PLU LİSTE.txp"));
    ASSERT_TRUE(folder.Open().ok());
    ASSERT_TRUE(scale.Append("new scale").ok());
    ASSERT_TRUE(list.Append("new list").ok());
    if (!taken.Refuse()) {
      GTEST_SKIP() << "no descriptor limit to make the folder's sync fail: "
                   << taken.why();
    }
    folder.Commit();
    taken.Restore();
    scale_state = scale.state();
    scale_status = scale.status();
    list_state = list.state();
    list_status = list.status();
  }
  EXPECT_EQ(scale_state, FileState::kFolderNotSynced) << scale_status.message();
  EXPECT_EQ(list_state, FileState::kFolderNotSynced) << list_status.message();
  EXPECT_EQ(scale_status.code(), EMFILE) << scale_status.message();
  EXPECT_EQ(list_status.code(), EMFILE) << list_status.message();
  EXPECT_EQ(dir.Read("TERAZI.txt"), "new scale");
  EXPECT_EQ(dir.Read("PLU LİSTE.txp"), "new list");
  EXPECT_EQ(dir.EntryCount(), 2) << "no new file left beside them";
}

// As in a run: the exporting thread opens the folder, another thread writes
// the file (and may fail midway, as on a full disk), the exporting thread
// commits. The lock stays with the folder, on the exporting thread, from
// Open to its end, whatever the writing thread met; meanwhile another
// process is kept out.
TEST(OutputFolderPosixTest, TheLockStaysWithTheExportingThread) {
  const struct {
    const char* what;
    size_t bytes;  // written on the other thread, under a 1 MiB limit
    FileState state;
    const char* after;
  } cases[] = {
      {"written", 1000, FileState::kReplaced, "new"},
      {"its writing failed", 5 * 1024 * 1024, FileState::kFailed, "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("TERAZI.txt", "old");
    {
      OutputFolder folder;
      FileWriter& file = folder.Add(dir.Path("TERAZI.txt"));
      ASSERT_TRUE(folder.Open().ok());
      std::thread writer([&]() {
        FileSizeLimit limit(1024 * 1024);
        const std::string piece(1000, 'n');
        for (size_t n = 0; n < c.bytes && file.writing(); n += piece.size()) {
          (void)file.Append(piece);
        }
      });
      writer.join();
      EXPECT_TRUE(BusyForAnotherProcess(dir)) << "after the writing thread";
      folder.Commit();
      EXPECT_EQ(file.state(), c.state) << file.status().message();
      EXPECT_TRUE(BusyForAnotherProcess(dir)) << "after the commit";
    }
    EXPECT_FALSE(BusyForAnotherProcess(dir)) << "after the folder";
    EXPECT_EQ(dir.Read("TERAZI.txt").substr(0, 3),
              std::string(c.after) == "new" ? "nnn" : "old");
    EXPECT_EQ(dir.EntryCount(), 1);
  }
}

}  // namespace
}  // namespace terazi
