/*
 * Carries out the part of the batched replacement that is the same on every platform. Each
 * FileWriter gathers bytes in a fixed buffer and passes large blocks to the platform's Write. Its
 * Prepare, Check, Move, KeepBack and Fail steps move it from state to state. OutputFolder owns the
 * writers and the folder locks, and as a friend it sets a writer's state_, error_, uncommitted_
 * and buffer_ directly. Open locks every folder before it creates any new file. Commit prepares
 * and checks the whole batch before any move, so a failure found before the moves leaves every
 * target as it was.
 */
#include "platform/output_folder.h"

#include <cstring>
#include <utility>

#include "platform/file.h"

namespace terazi {

FileWriter::FileWriter(std::string path)
    : path_(std::move(path)),
      target_(path_),
      error_(Status::Error("no file is open for replacement")) {}

FileWriter::~FileWriter() {
  // Only these two states still own a new file that nobody else will remove; kNewFileLeft keeps
  // its file on purpose.
  if (state_ == FileState::kWriting || state_ == FileState::kPrepared) {
    CloseAndRemove();
  }
}

Status FileWriter::Append(std::string_view bytes) {
  if (state_ != FileState::kWriting) return NotWriting();
  // The subtraction cannot overflow, unlike buffered_ + size. Example: with 262000 bytes gathered,
  // 144 bytes of room are left, so 100 bytes are copied in, while 200 bytes first flush the buffer
  // and then go to its start.
  if (bytes.size() <= kBufferSize - buffered_) {
    if (!bytes.empty()) {
      std::memcpy(buffer_.get() + buffered_, bytes.data(), bytes.size());
    }
    buffered_ += bytes.size();
    return Status();
  }
  if (buffered_ > 0) {
    const Status s = Write(std::string_view(buffer_.get(), buffered_));
    // The buffer is emptied even when the write fails, since Fail ends the writer and nothing
    // gathered is kept.
    buffered_ = 0;
    if (!s.ok()) return Fail(s);
  }
  // A piece at least as large as the buffer goes straight to Write, with no copy.
  if (bytes.size() >= kBufferSize) {
    const Status s = Write(bytes);
    if (!s.ok()) return Fail(s);
  } else {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    buffered_ = bytes.size();
  }
  return Status();
}

char* FileWriter::MakeRoom(size_t size) {
  // Room calls this only when its inline check fails; a size above kBufferSize could never fit.
  if (state_ != FileState::kWriting || size > kBufferSize) return nullptr;
  if (size > kBufferSize - buffered_) {
    const Status s = Write(std::string_view(buffer_.get(), buffered_));
    buffered_ = 0;
    if (!s.ok()) {
      (void)Fail(s);
      return nullptr;
    }
  }
  return buffer_.get() + buffered_;
}

void FileWriter::Prepare() {
  if (state_ != FileState::kWriting) return;
  if (buffered_ > 0) {
    const Status s = Write(std::string_view(buffer_.get(), buffered_));
    buffered_ = 0;
    if (!s.ok()) {
      (void)Fail(s);
      return;
    }
  }
  const Status s = SyncAndClose();
  if (!s.ok()) {
    (void)Fail(s);
    return;
  }
  state_ = FileState::kPrepared;
}

void FileWriter::Check() {
  if (state_ != FileState::kPrepared) return;
  const Status s = CheckTarget();
  if (!s.ok()) (void)Fail(s);
}

void FileWriter::Move() {
  if (state_ != FileState::kPrepared) return;
  bool left = false;
  const Status s = MoveOverTarget(&left);
  if (!s.ok()) {
    // The state is set before Fail, so that Fail sees kNewFileLeft and keeps the one copy left.
    if (left) state_ = FileState::kNewFileLeft;
    (void)Fail(s);
    return;
  }
  state_ = FileState::kReplaced;
  error_ = Status();
}

void FileWriter::KeepBack(const FileWriter& failed) {
  // Writers that already failed keep their own reason rather than this one.
  if (state_ != FileState::kPrepared) return;
  CloseAndRemove();
  state_ = FileState::kKeptBack;
  error_ = Status::Error("not replaced, as " + failed.path_ + " was not");
}

Status FileWriter::NotWriting() const {
  switch (state_) {
    case FileState::kPrepared:
      return Status::Error("the file has already been prepared");
    case FileState::kReplaced:
      return Status::Error("the file has already been replaced");
    default:
      return error_;
  }
}

Status FileWriter::Fail(const Status& error) {
  // The new file that stands where nothing else does is not thrown away.
  if (state_ != FileState::kNewFileLeft) {
    CloseAndRemove();
    state_ = FileState::kFailed;
  }
  error_ = error;
  return error;
}

OutputFolder::OutputFolder() = default;

OutputFolder::~OutputFolder() {
  // The new files go before the lock that keeps others away from them.
  writers_.clear();
  for (Lock& lock : locks_) UnlockSystem(&lock.handle);
}

FileWriter& OutputFolder::Add(const std::string& native_path) {
  writers_.push_back(std::unique_ptr<FileWriter>(new FileWriter(native_path)));
  return *writers_.back();
}

Status OutputFolder::Open() {
  // Every folder's lock first: a busy folder leaves every file untouched.
  std::vector<Status> locked(writers_.size());
  for (size_t i = 0; i < writers_.size(); ++i) {
    FileWriter& writer = *writers_[i];
    // Writers opened by an earlier Open are skipped, so a second Open opens only those added
    // since.
    if (writer.state_ != FileState::kNotOpen) continue;
    locked[i] = writer.ResolveTarget();
    if (!locked[i].ok()) continue;
    const std::string folder = FolderOf(writer.target_);
    bool held = false;
    for (const Lock& lock : locks_) held = held || lock.folder == folder;
    // One lock per folder: a later writer in a folder already locked reuses that lock, and its
    // locked[i] stays ResolveTarget's ok.
    if (held) continue;
    Lock lock{folder, SystemHandle()};
    locked[i] = LockSystem(folder, &lock.handle);
    // The return comes before the second pass, so no new file has been created; locks already
    // taken stay in locks_ until destruction.
    if (locked[i].busy()) return locked[i];
    if (locked[i].ok()) locks_.push_back(std::move(lock));
  }
  for (size_t i = 0; i < writers_.size(); ++i) {
    FileWriter& writer = *writers_[i];
    if (writer.state_ != FileState::kNotOpen) continue;
    Status s = locked[i];
    if (s.ok()) {
      writer.temporary_ = TemporaryPathFor(writer.target_);
      s = writer.CreateTemporary();
    }
    if (!s.ok()) {
      writer.state_ = FileState::kFailed;
      // A writer that failed here is still marked, so the next Commit counts it and keeps the
      // whole batch back.
      writer.uncommitted_ = true;
      writer.error_ = s;
      continue;
    }
    writer.state_ = FileState::kWriting;
    writer.uncommitted_ = true;
    writer.error_ = Status();
    writer.buffer_.reset(new char[FileWriter::kBufferSize]);
  }
  return Status();
}

void OutputFolder::Commit() {
  std::vector<FileWriter*> batch;
  for (auto& writer : writers_) {
    if (!writer->uncommitted_) continue;
    // The flag is cleared first, so a later Commit takes only writers opened after this one.
    writer->uncommitted_ = false;
    batch.push_back(writer.get());
  }
  // Every file's reason is found before anything is moved, so that the
  // user learns all of them at once.
  for (FileWriter* writer : batch) writer->Prepare();
  for (FileWriter* writer : batch) writer->Check();
  const FileWriter* failed = nullptr;
  for (FileWriter* writer : batch) {
    // The first failure in the order of Add is the one named in the others' kKeptBack reasons.
    if (failed == nullptr && writer->state_ != FileState::kPrepared) {
      failed = writer;
    }
  }
  for (FileWriter* writer : batch) {
    if (failed != nullptr) {
      writer->KeepBack(*failed);
      continue;
    }
    writer->Move();
    // Once a move fails, each later writer in the loop is kept back instead of moved.
    if (writer->state_ != FileState::kReplaced) failed = writer;
  }
  // One sync of a folder serves every file moved into it.
  std::vector<std::string> synced;
  for (FileWriter* writer : batch) {
    if (writer->state_ != FileState::kReplaced) continue;
    const std::string folder = FolderOf(writer->target_);
    bool done = false;
    for (const std::string& f : synced) done = done || f == folder;
    if (done) continue;
    synced.push_back(folder);
    const Status s = SyncFolder(folder);
    if (s.ok()) continue;
    // A failed sync marks every replaced file in that folder with the same reason, not only the
    // file that led to it.
    for (FileWriter* moved : batch) {
      if (moved->state_ == FileState::kReplaced &&
          FolderOf(moved->target_) == folder) {
        moved->state_ = FileState::kFolderNotSynced;
        moved->error_ = s;
      }
    }
  }
}

Status OutputFolder::HoldLock(const std::string& folder) {
  for (const Lock& lock : locks_) {
    if (lock.folder == folder) return Status();
  }
  Lock lock{folder, SystemHandle()};
  const Status s = LockSystem(folder, &lock.handle);
  if (s.ok()) locks_.push_back(std::move(lock));
  return s;
}

Status OutputFolder::Remove(const std::string& native_path) {
  const std::string folder = FolderOf(native_path);
  // Remove takes the folder's lock when it is not held yet.
  Status s = HoldLock(folder);
  if (s.ok()) s = RemoveSystem(native_path);
  if (s.ok()) s = SyncFolder(folder);
  return s;
}

Status ReplaceFileContents(const std::string& native_path,
                           std::string_view bytes) {
  OutputFolder folder;
  FileWriter& file = folder.Add(native_path);
  Status s = folder.Open();
  // If Open left the writer kFailed, Append returns that reason through NotWriting, so the caller
  // still sees why.
  if (s.ok()) s = file.Append(bytes);
  if (s.ok()) {
    folder.Commit();
    s = file.status();
  }
  return s;
}

}  // namespace terazi
