#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <utility>

#include "platform/output_folder.h"

namespace terazi {
namespace {

Status WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoStatus("", errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return Status();
}

// Windows refuses to replace a read-only file, administrators included; so
// does this build, root included.
bool ReadOnly(const struct stat& st) {
  return S_ISREG(st.st_mode) &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

Status ReadOnlyStatus() {
  return ErrnoStatus("", EACCES).WithCause(Status::Cause::kReadOnly);
}

}  // namespace

Status FileWriter::ResolveTarget() {
  // As many links as the system itself follows; a link that cannot be read
  // leaves the path as it is, for the creation to report why.
  for (int hop = 0; hop < 40; ++hop) {
    char link[PATH_MAX];
    const ssize_t n = ::readlink(target_.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof link) return Status();
    const std::string named(link, static_cast<size_t>(n));
    target_ =
        named[0] == '/' ? named : OutputFolder::FolderOf(target_) + "/" + named;
  }
  // A loop of links: replacing the last one would break the user's link.
  return ErrnoStatus("", ELOOP);
}

Status FileWriter::CreateTemporary() {
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0 && ReadOnly(st)) {
    return ReadOnlyStatus();
  }
  // Under the folder's lock whatever stands at the name is an ended run's
  // leftover, or something planted there: the name goes, never what it
  // links to.
  if (::unlink(temporary_.c_str()) != 0 && errno != ENOENT) {
    return ErrnoStatus("", errno);
  }
  file_ = UniqueFd(::open(
      temporary_.c_str(),
      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
  if (!file_.valid()) {
    // O_CREAT: the one name that can be missing is the folder's.
    const int err = errno;
    const Status s = ErrnoStatus("", err);
    return err == ENOENT ? s.WithCause(Status::Cause::kFolderMissing) : s;
  }
  return Status();
}

Status FileWriter::Write(std::string_view bytes) {
  const Status s = WriteAll(file_.get(), bytes);
  // What was written starts on its way to the disk now, while the rows are
  // still being walked, so that the sync before the move waits only for the
  // last of it rather than for the whole file. Only the timing depends on
  // it: the sync is still what makes the file durable.
  if (s.ok()) (void)::sync_file_range(file_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  return s;
}

Status FileWriter::SyncAndClose() {
  // The writer holds no descriptor after this, whatever fails.
  UniqueFd file = std::move(file_);
  const int fd = file.get();
  Status s;
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // Owner and group first: a change of owner clears set-id bits. Only root
    // may give a file away; a group the user belongs to is still kept.
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
      if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
      }
    }
    if (::fchmod(fd, st.st_mode & 07777) != 0) s = ErrnoStatus("", errno);
  }
  if (s.ok() && ::fsync(fd) != 0) s = ErrnoStatus("", errno);
  if (file.Close() != 0 && s.ok()) s = ErrnoStatus("", errno);
  return s;
}

Status FileWriter::CheckTarget() {
  // Another program's open file never stands in a rename's way here; a
  // folder at the name, or a file made read-only since Open, would.
  struct stat st;
  if (::stat(target_.c_str(), &st) != 0) return Status();
  if (S_ISDIR(st.st_mode)) return ErrnoStatus("", EISDIR);
  if (ReadOnly(st)) return ReadOnlyStatus();
  return Status();
}

Status FileWriter::MoveOverTarget(bool* left) {
  // rename replaces in one step: a failed one leaves both names as they were.
  *left = false;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    return ErrnoStatus("", errno);
  }
  return Status();
}

void FileWriter::CloseAndRemove() {
  file_.Reset();
  ::unlink(temporary_.c_str());
}

std::string OutputFolder::FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Status OutputFolder::LockSystem(const std::string& folder, SystemHandle* lock) {
  // A lock on the folder's own descriptor leaves no file behind, and the
  // system lets it go when the process ends, however it ends.
  UniqueFd fd(
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) {
    const int err = errno;
    const Status s = ErrnoStatus("", err);
    return err == ENOENT ? s.WithCause(Status::Cause::kFolderMissing) : s;
  }
  int rc;
  do {
    rc = ::flock(fd.get(), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    const Status s = ErrnoStatus("", err);
    return err == EWOULDBLOCK ? s.AsBusy() : s;
  }
  *lock = std::move(fd);
  return Status();
}

// Closing the descriptor lets the lock go.
void OutputFolder::UnlockSystem(SystemHandle* lock) { lock->Reset(); }

Status OutputFolder::SyncFolder(const std::string& folder) {
  const UniqueFd fd(
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return ErrnoStatus("", errno);
  if (::fsync(fd.get()) != 0) return ErrnoStatus("", errno);
  return Status();
}

Status OutputFolder::RemoveSystem(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? Status() : ErrnoStatus("", errno);
  }
  if (S_ISDIR(st.st_mode)) return ErrnoStatus("", EISDIR);
  // As a replacement refuses it, and as Windows refuses to delete it.
  if (S_ISREG(st.st_mode) &&
      (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return ErrnoStatus("", EACCES).WithCause(Status::Cause::kReadOnly);
  }
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return ErrnoStatus("", errno);
  }
  return Status();
}

}  // namespace terazi
