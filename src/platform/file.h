// Files by Windows path, written whole or not at all.
#ifndef TERAZI_PLATFORM_FILE_H_
#define TERAZI_PLATFORM_FILE_H_

#include <memory>
#include <string>
#include <string_view>

#include "platform/folder_lock.h"
#include "platform/status.h"
#include "system_handle.h"

namespace terazi {

// The path this platform opens for a Windows path such as
// "C:\aktar\TERAZI.txt". On Windows it is the path itself. Elsewhere drive C
// is the Wine prefix's drive_c ($WINEPREFIX, or ~/.wine when unset), other
// drive letters its dosdevices, and backslashes become slashes; letter case
// stays as written. A path without a drive is only given slashes.
std::string NativePath(const std::string& windows_path);

// The new file that replaces the file at `native_path` while it is written:
// beside it, named after it and this program, the same for every run
// ("TERAZI.txt" gets "TERAZI.txt.terazi-aktar.tmp"), so that a user sees
// whose it is and the next run finds what an interrupted one left.
std::string TemporaryPathFor(const std::string& native_path);

// A file replaced whole by bytes given piece by piece. The pieces go to a new
// file beside the target (TemporaryPathFor), which Move puts in place of the
// target: until then the target keeps what it held, and a replacement that
// ends without Move, or whose writing fails, removes its new file. The
// folder is never created. Errors carry only the reason; callers name the
// file.
//
// A symlinked target keeps its link: the file it names is replaced, its new
// file made beside that file. The new file gets the target's permissions
// (and owner and group where the process may give them; on Windows its
// attributes and security). A read-only target (no write permission for
// anyone, or Windows' read-only attribute) is refused at Open, whoever runs
// the program, as Windows refuses it.
//
// From Open until its file is moved or given up, a replacement holds its
// folder's lock (FolderLock), shared by every replacement of this process in
// that folder and released with the last of them; a process that dies lets
// it go. Under the lock, a new file left by an ended run is removed; another
// process's replacement in the same folder fails at Open with a busy status
// (Status::busy), so that a running replacement's new file is never touched.
// The new file is created afresh: nothing that already stands at its name is
// opened or followed.
//
// Several files replaced together (the export's two outputs): all are
// Prepared, then Moved one right after another, then SyncFolder is called
// once for each folder they were moved into (SameFolder).
class FileReplacement {
 public:
  FileReplacement();
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the new file beside the file at `native_path`.
  Status Open(const std::string& native_path);
  // Adds `bytes` after those given before. They are gathered and written in
  // large blocks. After a failure the new file is gone, and every later call
  // reports that same failure.
  Status Append(std::string_view bytes);
  // Writes what is left, gives the new file what the user set on the target
  // and has the system put it on the disk. The target is untouched.
  Status Prepare();
  // Puts the new file in place of the target (Prepare first when not done)
  // and lets the folder's lock go. A file that another program holds for a
  // moment is waited for, about 2 s in all. On failure the new file is gone
  // and the target unchanged, unless new_file_left().
  Status Move();
  // After Move: has the system put the folder's new entry on the disk, and
  // with it every other entry moved into that folder before.
  Status SyncFolder();
  // True when this replacement and `other` put their files in one folder, so
  // that one SyncFolder after both Moves serves both. False when that cannot
  // be told from their paths.
  bool SameFolder(const FileReplacement& other) const;
  // Prepare, Move and SyncFolder.
  Status Commit();

  // The file the replacement puts in place: the target, or the file a
  // symlinked target names.
  const std::string& target() const { return target_; }

  // After a failed Move: the system took the old file away from the
  // target's name (Windows' ReplaceFileW can fail so, half done) and the
  // new file could not be put there either. The new file is then kept,
  // whole, at TemporaryPathFor(target()), the one copy left at a known
  // name; the next replacement of the target removes it.
  bool new_file_left() const { return new_file_left_; }

 private:
  // The platform's parts (file_posix.cpp, file_win32.cpp).
  // Follows a symlinked target_ to the file it names; fails on a loop.
  Status ResolveTarget();
  // Refuses a read-only target, removes a leftover at temporary_ and
  // creates the new file there exclusively.
  Status CreateTemporary();
  Status Write(std::string_view bytes);
  // Gives the new file the target's permissions, syncs and closes it;
  // leaves it closed, whether or not it fails.
  Status SyncAndClose();
  Status MoveOverTarget();
  // Closes the new file if it is open and removes it.
  void CloseAndRemove();

  // The failure that ended the replacement, or that it never opened.
  Status NotOpen() const;
  // Ends the replacement with `error`, removing the new file.
  Status Abandon(const Status& error);

  static std::string FolderOf(const std::string& path);

  std::string target_;
  std::string temporary_;
  FolderLock folder_lock_;
  SystemHandle file_;  // the new file while it is written
  bool open_ = false;
  bool prepared_ = false;
  bool new_file_left_ = false;  // set by MoveOverTarget
  Status error_;
  std::unique_ptr<char[]> buffer_;
  size_t buffered_ = 0;
};

// Replaces the file at `native_path` with `bytes` (a FileReplacement given
// them at once).
Status ReplaceFileContents(const std::string& native_path,
                           std::string_view bytes);

// Reads the whole file. Errors carry only the reason; callers name the file.
Status ReadFileContents(const std::string& native_path, std::string* bytes);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_FILE_H_
