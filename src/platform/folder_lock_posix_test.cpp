#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "platform/folder_lock.h"
#include "testing/test_files.h"

namespace terazi {
namespace {

// Whether another process could take the folder's lock now: a lock on a
// descriptor of its own meets this process's lock as another process's would.
bool OthersCanLock(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_GE(fd, 0);
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return locked;
}

// The shares of one process keep the lock until the last one goes.
TEST(FolderLockPosixTest, HeldFromTheFirstShareToTheLast) {
  ScratchDir dir;
  EXPECT_TRUE(OthersCanLock(dir.path()));
  FolderLock first, second;
  ASSERT_TRUE(first.Acquire(dir.path()).ok());
  ASSERT_TRUE(second.Acquire(dir.path()).ok());
  EXPECT_FALSE(OthersCanLock(dir.path()));
  first.Release();
  EXPECT_FALSE(OthersCanLock(dir.path()));
  first.Release();  // no share any more: nothing changes
  EXPECT_FALSE(OthersCanLock(dir.path()));
  second.Release();
  EXPECT_TRUE(OthersCanLock(dir.path()));
  {
    FolderLock scoped;
    ASSERT_TRUE(scoped.Acquire(dir.path()).ok());
    EXPECT_FALSE(OthersCanLock(dir.path()));
  }
  EXPECT_TRUE(OthersCanLock(dir.path()));
}

// Another process's lock makes Acquire fail at once, busy; a folder that
// cannot be opened fails, not busy.
TEST(FolderLockPosixTest, BusyOnlyWhenAnotherHoldsIt) {
  ScratchDir dir;
  const int other = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  FolderLock lock;
  Status s = lock.Acquire(dir.path());
  EXPECT_FALSE(s.ok());
  EXPECT_TRUE(s.busy()) << s.message();
  ::close(other);
  s = lock.Acquire(dir.path());
  EXPECT_TRUE(s.ok()) << s.message();

  FolderLock missing;
  s = missing.Acquire(dir.Path("yok"));
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(s.busy()) << s.message();
}

}  // namespace
}  // namespace terazi
