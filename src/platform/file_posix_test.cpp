// What the POSIX replacement keeps and refuses: a write failing midway, as
// on a full disk (a file size limit makes the system refuse the bytes past
// it, EFBIG); things planted at the new file's name; the permissions, links
// and read-only mode the user set on a target; another process's lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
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

TEST(FileReplacementPosixTest, WriteFailingMidwayKeepsTheOldFileWhole) {
  ScratchDir dir;
  dir.Write("TERAZI.txt", "old\r\n");
  FileReplacement file;
  ASSERT_TRUE(file.Open(dir.Path("TERAZI.txt")).ok());
  Status s;
  {
    FileSizeLimit limit(1024 * 1024);
    const std::string line(56, 'x');
    for (int i = 0; i < 100000 && s.ok(); ++i) s = file.Append(line);
  }
  ASSERT_FALSE(s.ok()) << "5.6 MB went past a 1 MiB limit";
  EXPECT_EQ(s.code(), EFBIG) << s.message();
  EXPECT_EQ(file.Commit().message(), s.message());
  EXPECT_EQ(dir.Read("TERAZI.txt"), "old\r\n");
  EXPECT_EQ(dir.EntryCount(), 1) << "no temporary file";
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

TEST(FileReplacementPosixTest, NothingPlantedAtTheNewFilesNameIsFollowed) {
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

TEST(FileReplacementPosixTest, AFolderAtTheNewFilesNameFailsClearly) {
  ScratchDir dir;
  dir.Write("TERAZI.txt", "old\r\n");
  ASSERT_TRUE(std::filesystem::create_directory(
      TemporaryPathFor(dir.Path("TERAZI.txt"))));
  const Status s = ReplaceFileContents(dir.Path("TERAZI.txt"), "new\r\n");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code(), EISDIR) << s.message();
  EXPECT_EQ(dir.Read("TERAZI.txt"), "old\r\n");
}

TEST(FileReplacementPosixTest, PermissionsOfTheOldFileAreKept) {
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

TEST(FileReplacementPosixTest, OwnerAndGroupAreKeptWhereTheProcessMay) {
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

TEST(FileReplacementPosixTest, ReadOnlyFileIsRefusedEvenToRoot) {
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

TEST(FileReplacementPosixTest, SymlinkedTargetKeepsItsLink) {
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
    // The file named by the link is moved into its own folder, whose sync
    // a file beside the link does not serve.
    {
      FileReplacement linked;
      FileReplacement beside;
      ASSERT_TRUE(linked.Open(dir.Path("TERAZI.txt")).ok());
      ASSERT_TRUE(beside.Open(dir.Path("PLU.txp")).ok());
      EXPECT_EQ(linked.SameFolder(beside), c.named.empty());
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

TEST(FileReplacementPosixTest, LoopOfLinksFailsAndStays) {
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

TEST(FileReplacementPosixTest, AnotherProcesssReplacementIsLeftAlone) {
  // Another process holds the folder (its lock, its new file being written):
  // Open fails at once and touches neither file.
  ScratchDir dir;
  dir.Write("TERAZI.txt", "old\r\n");
  dir.Write("TERAZI.txt.terazi-aktar.tmp", "being written");
  const int other = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  FileReplacement file;
  const Status s = file.Open(dir.Path("TERAZI.txt"));
  EXPECT_FALSE(s.ok());
  EXPECT_TRUE(s.busy()) << s.message();
  EXPECT_EQ(dir.Read("TERAZI.txt.terazi-aktar.tmp"), "being written");
  EXPECT_EQ(dir.Read("TERAZI.txt"), "old\r\n");
  ::close(other);

  // Once it is gone, its new file is a leftover, and the lock is held only
  // while a replacement is under way.
  ASSERT_TRUE(file.Open(dir.Path("TERAZI.txt")).ok());
  const int probe = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(probe, 0);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "held while open";
  ASSERT_TRUE(file.Append("new\r\n").ok());
  ASSERT_TRUE(file.Commit().ok());
  EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0) << "let go after the move";
  ::close(probe);
  EXPECT_EQ(dir.Read("TERAZI.txt"), "new\r\n");
  EXPECT_EQ(dir.EntryCount(), 1);
}

}  // namespace
}  // namespace terazi
