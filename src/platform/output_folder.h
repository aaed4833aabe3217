// The files of one run, replaced whole in their folder under its lock.
#ifndef TERAZI_PLATFORM_OUTPUT_FOLDER_H_
#define TERAZI_PLATFORM_OUTPUT_FOLDER_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "system_handle.h"

namespace terazi {

// Where a file of an OutputFolder stands.
enum class FileState {
  kNotOpen,   // handed out; the folder has not opened it yet
  kWriting,   // its new file is open and takes bytes
  kPrepared,  // its new file is whole and on the disk; the target untouched
  kReplaced,  // the new file stands in place of the target, on the disk
  // The new file stands in place of the target, but the system could not
  // put the folder's entry on the disk.
  kFolderNotSynced,
  kFailed,  // the target keeps what it held; the new file is gone
  // The file was whole and on the disk, but another file of its Commit
  // failed, so it was not moved: the target keeps what it held; the new
  // file is gone.
  kKeptBack,
  // The system took the old file away from the target's name (Windows'
  // ReplaceFileW can fail so, half done) and the new file could not be put
  // there either: the new file is kept, whole, at TemporaryPathFor(target()),
  // the one copy left, at a known name; the next replacement removes it.
  kNewFileLeft,
};

// What became of one file: its writer's state and reason, as they stand.
struct FileOutcome {
  FileState state;
  // Why it was not replaced (kFolderNotSynced: why it may not survive a
  // power cut); ok when kReplaced. For kKeptBack, not the system's: the file
  // that failed is another one.
  Status status;
};

// One file of an OutputFolder: its new contents, given piece by piece, go to
// a new file beside the target (TemporaryPathFor); until the folder commits,
// the target keeps what it held. Only the folder makes one.
class FileWriter {
 public:
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Adds `bytes` after those given before; they are gathered and written in
  // large blocks. May be called on another thread than the folder's, while
  // the folder waits. After a failure the new file is gone, the writer is
  // kFailed, and every later call reports that same failure.
  Status Append(std::string_view bytes);

  // Room for `size` bytes (at most kBufferSize) after those given, for a
  // caller that writes them in place and then gives them with Added: the
  // bytes a caller builds go into the file with no copy of their own. Null
  // when the writer takes no bytes, as Append would fail (a failure to
  // write what was gathered ends the writer so).
  char* Room(size_t size) {
    if (state_ == FileState::kWriting && size <= kBufferSize - buffered_) {
      return buffer_.get() + buffered_;
    }
    return MakeRoom(size);
  }
  // Adds the first `size` bytes of the last Room, which had room for them.
  void Added(size_t size) { buffered_ += size; }

  // The bytes gathered before they are written: large enough that a
  // hundred megabytes go out in a few hundred writes, small enough to be
  // nothing beside the program's other memory.
  static constexpr size_t kBufferSize = 256 * 1024;

  // The path the writer was handed out for, as given.
  const std::string& path() const { return path_; }
  // The file it puts in place: the path, or the file a symlinked path names.
  const std::string& target() const { return target_; }
  FileState state() const { return state_; }
  // Why the file was not put in place (or, kFolderNotSynced, not made
  // durable); ok otherwise.
  const Status& status() const { return error_; }
  // Both, the one record of what became of the file: after a Commit, what
  // that Commit made of it.
  FileOutcome outcome() const { return FileOutcome{state_, error_}; }
  bool writing() const { return state_ == FileState::kWriting; }

 private:
  friend class OutputFolder;
  explicit FileWriter(std::string path);

  // Writes what is gathered, gives the new file what the user set on the
  // target and has the system put it on the disk: kPrepared or kFailed.
  void Prepare();
  // Fails a prepared file whose target cannot be replaced now (CheckTarget).
  void Check();
  // Puts the new file in place of the target: kReplaced, kFailed or
  // kNewFileLeft. A file that another program holds for a moment is waited
  // for, about 2 s in all.
  void Move();
  // Leaves a prepared file's target as it was because `failed`, another file
  // of the same Commit, failed: kKeptBack.
  void KeepBack(const FileWriter& failed);
  // Why Append takes no bytes now.
  Status NotWriting() const;
  // Room when what was gathered has to be written first.
  char* MakeRoom(size_t size);
  // Ends the writer with `error`, removing the new file unless it is the
  // one copy left.
  Status Fail(const Status& error);

  // The platform's parts (output_folder_posix.cpp, output_folder_win32.cpp).
  // Follows a symlinked target_ to the file it names; fails on a loop.
  Status ResolveTarget();
  // Refuses a read-only target, removes a leftover at temporary_ and
  // creates the new file there exclusively.
  Status CreateTemporary();
  Status Write(std::string_view bytes);
  // Gives the new file the target's permissions, syncs and closes it;
  // leaves it closed, whether or not it fails.
  Status SyncAndClose();
  // Just before the moves: refuses a target that the move would fail on
  // now, a folder or a read-only file; on Windows also one that another
  // program holds, found by opening it as the move opens it (for deletion),
  // a short hold waited out as Move waits. A hold that begins after it
  // still fails the move.
  Status CheckTarget();
  // Sets *left when, failing, the new file is the one copy left.
  Status MoveOverTarget(bool* left);
  // Closes the new file if it is open and removes it.
  void CloseAndRemove();

  std::string path_;
  std::string target_;
  std::string temporary_;
  SystemHandle file_;  // the new file while it is written
  FileState state_ = FileState::kNotOpen;
  // Opened by Open and not yet committed: one of the files the next Commit
  // replaces together.
  bool uncommitted_ = false;
  Status error_;
  std::unique_ptr<char[]> buffer_;
  size_t buffered_ = 0;
};

// The files of one run, replaced together: the one owner of their folder's
// lock, of the new files and of their moves.
//
// Open takes the lock of the folder each file is replaced in, once per
// folder, on the calling thread, and the folder holds it until it is
// destroyed, on that same thread (a Windows mutex is let go by its owning
// thread only); a process that dies lets it go. While one process holds it,
// another's Open fails at once with a busy status (Status::busy) and touches
// nothing, so that a running replacement's new file is never touched. Under
// the lock a new file left by an ended run is removed; the new file is then
// created afresh: nothing that already stands at its name is opened or
// followed. The folder is never created. One OutputFolder a folder at a time
// in a process: a second one is kept out as another process would be
// (Linux), or shares the lock when made on the same thread (Windows).
//
// Commit puts the files opened since the last Commit in place, both or
// neither: all are made whole and durable and every target is checked
// (FileWriter::CheckTarget) before the first is moved. When any of them
// failed by then (it could not be opened, written or synced, or its target
// cannot be replaced now), none is moved: each target keeps what it held,
// the failed files with their reasons, the others kKeptBack. Otherwise the
// moves follow each other directly, in the order the files were added, and
// stop at the first that fails (the files after it kKeptBack), so that only
// a failure of a move itself can leave some targets replaced and others not;
// each folder moved into is then made durable once, so that an interruption
// leaves each target with its old bytes or its new ones, whole. A failed
// file leaves its target as it was, unless the system took the old file
// away first (kNewFileLeft). A file added and opened after a Commit is put
// in place by the next one, with the others opened since, whatever became
// of the files before. Destroyed without Commit, the folder removes every
// new file it made.
//
// A symlinked target keeps its link: the file it names is replaced, its new
// file made beside that file, under that folder's lock. The new file gets the
// target's permissions (and owner and group where the process may give them;
// on Windows its attributes, and its DACLs through ReplaceFileW, though not
// its owner). A read-only target (no write
// permission for anyone, or Windows' read-only attribute) is refused at
// Open, whoever runs the program, as Windows refuses it. Errors carry only
// the reason; callers name the file.
class OutputFolder {
 public:
  OutputFolder();
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // The writer of the file at `native_path`, to be opened by Open. It lives
  // as long as the folder. One added after a Commit is opened by the next
  // Open and put in place by the next Commit, a second batch under the lock
  // still held; the files of the first keep where they stand.
  FileWriter& Add(const std::string& native_path);

  // Takes the folders' locks and opens every writer added. Returns a busy
  // status, and opens none, when another process holds a folder; otherwise
  // ok, each writer kWriting or kFailed with its own reason.
  Status Open();

  // Puts the files opened since the last Commit in place, both or neither
  // (see above); after it none of them takes bytes. What became of each is
  // its writer's: FileWriter::outcome().
  void Commit();

  // Removes the file at `native_path` (the name; a link, not what it names)
  // under its folder's lock, taking the lock as Open does when the folder
  // holds none yet (a busy status when another process holds it). Ok when
  // there is no such file. A read-only file is refused, as Windows refuses
  // to delete it, and so is a folder. Writers may be added and opened after
  // it, and it may follow a Commit.
  Status Remove(const std::string& native_path);

 private:
  friend class FileWriter;

  // The system's lock on one folder, held by this folder.
  struct Lock {
    std::string folder;
    SystemHandle handle;
  };

  // The platform's parts (output_folder_posix.cpp, output_folder_win32.cpp):
  // the system's lock on `folder` for this process, and letting it go on
  // the thread that took it.
  static Status LockSystem(const std::string& folder, SystemHandle* lock);
  static void UnlockSystem(SystemHandle* lock);
  // Has the system put the folder's entries on the disk where it documents
  // a way to (fsync of the folder on Linux; none on Windows).
  static Status SyncFolder(const std::string& folder);
  // Removes the file at `path`; ok when there is none.
  static Status RemoveSystem(const std::string& path);
  // Takes the lock of `folder` unless this folder holds it already.
  Status HoldLock(const std::string& folder);
  // The folder `path` stands in.
  static std::string FolderOf(const std::string& path);

  std::vector<std::unique_ptr<FileWriter>> writers_;
  std::vector<Lock> locks_;
};

// Replaces the file at `native_path` with `bytes`: an OutputFolder of its
// own, given them at once.
Status ReplaceFileContents(const std::string& native_path,
                           std::string_view bytes);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_OUTPUT_FOLDER_H_
