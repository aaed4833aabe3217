#include "platform/file.h"

#include <cstring>

namespace terazi {
namespace {

// Large enough that a hundred megabytes go out in a few hundred writes, small
// enough to be nothing beside the program's other memory.
constexpr size_t kBufferSize = 256 * 1024;

}  // namespace

std::string TemporaryPathFor(const std::string& native_path) {
  return native_path + ".terazi-aktar.tmp";
}

FileReplacement::FileReplacement() = default;

FileReplacement::~FileReplacement() {
  if (open_) CloseAndRemove();
}

Status FileReplacement::Open(const std::string& native_path) {
  if (open_) {
    CloseAndRemove();
    open_ = false;
  }
  folder_lock_.Release();
  target_ = native_path;
  buffered_ = 0;
  prepared_ = false;
  new_file_left_ = false;
  error_ = ResolveTarget();
  if (!error_.ok()) return error_;
  temporary_ = TemporaryPathFor(target_);

  error_ = folder_lock_.Acquire(FolderOf(target_));
  if (!error_.ok()) return error_;

  error_ = CreateTemporary();
  if (!error_.ok()) {
    folder_lock_.Release();
    return error_;
  }
  open_ = true;
  if (buffer_ == nullptr) buffer_.reset(new char[kBufferSize]);
  return Status();
}

Status FileReplacement::Append(std::string_view bytes) {
  if (!open_ || prepared_) return NotOpen();
  if (bytes.size() <= kBufferSize - buffered_) {
    if (!bytes.empty()) {
      std::memcpy(buffer_.get() + buffered_, bytes.data(), bytes.size());
    }
    buffered_ += bytes.size();
    return Status();
  }
  if (buffered_ > 0) {
    const Status s = Write(std::string_view(buffer_.get(), buffered_));
    buffered_ = 0;
    if (!s.ok()) return Abandon(s);
  }
  if (bytes.size() >= kBufferSize) {
    const Status s = Write(bytes);
    if (!s.ok()) return Abandon(s);
  } else {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    buffered_ = bytes.size();
  }
  return Status();
}

Status FileReplacement::Prepare() {
  if (!open_) return NotOpen();
  if (prepared_) return Status();
  if (buffered_ > 0) {
    const Status s = Write(std::string_view(buffer_.get(), buffered_));
    buffered_ = 0;
    if (!s.ok()) return Abandon(s);
  }
  const Status s = SyncAndClose();
  if (!s.ok()) return Abandon(s);
  prepared_ = true;
  return Status();
}

Status FileReplacement::Move() {
  Status s = Prepare();
  if (!s.ok()) return s;
  s = MoveOverTarget();
  if (!s.ok()) return Abandon(s);
  open_ = false;
  folder_lock_.Release();
  error_ = Status::Error("the file has already been replaced");
  return Status();
}

bool FileReplacement::SameFolder(const FileReplacement& other) const {
  return FolderOf(target_) == FolderOf(other.target_);
}

Status FileReplacement::Commit() {
  Status s = Move();
  if (s.ok()) s = SyncFolder();
  return s;
}

Status FileReplacement::NotOpen() const {
  if (!error_.ok()) return error_;
  return Status::Error(open_ ? "the file has already been prepared"
                             : "no file is open for replacement");
}

Status FileReplacement::Abandon(const Status& error) {
  // The new file that stands where nothing else does is not thrown away.
  if (!new_file_left_) CloseAndRemove();
  open_ = false;
  folder_lock_.Release();
  error_ = error;
  return error;
}

Status ReplaceFileContents(const std::string& native_path,
                           std::string_view bytes) {
  FileReplacement file;
  Status s = file.Open(native_path);
  if (s.ok()) s = file.Append(bytes);
  if (s.ok()) s = file.Commit();
  return s;
}

}  // namespace terazi
