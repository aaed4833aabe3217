// The lock that keeps two processes from replacing files in one folder at
// once.
#ifndef TERAZI_PLATFORM_FOLDER_LOCK_H_
#define TERAZI_PLATFORM_FOLDER_LOCK_H_

#include <string>

#include "platform/status.h"
#include "system_handle.h"

namespace terazi {

// A share in this process's lock on a folder. The process holds the lock from
// the first share taken to the last one given up, so that the replacements
// of one process in one folder (the export's two files) go on together; the
// system lets it go when the process ends, however it ends. While one process
// holds it, another's Acquire fails at once.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes a share in the lock on `folder`, giving up any share held before.
  // Fails at once when another process holds the lock, with a busy status.
  Status Acquire(const std::string& folder);
  // Gives the share up; harmless when none is held. May be called from any
  // thread.
  void Release();

 private:
  // The platform's parts (folder_lock_posix.cpp, folder_lock_win32.cpp):
  // take the system's lock on `folder` for this process, and let it go.
  static Status LockSystem(const std::string& folder, SystemHandle* lock);
  static void UnlockSystem(SystemHandle* lock);

  std::string folder_;  // the folder of the share held, empty when none
};

}  // namespace terazi

#endif  // TERAZI_PLATFORM_FOLDER_LOCK_H_
