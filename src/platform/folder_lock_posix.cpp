#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>

#include "platform/folder_lock.h"

namespace terazi {

Status FolderLock::LockSystem(const std::string& folder, SystemHandle* lock) {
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
void FolderLock::UnlockSystem(SystemHandle* lock) { lock->Reset(); }

}  // namespace terazi
