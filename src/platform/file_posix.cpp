#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/file.h"

namespace terazi {
namespace {

std::string WinePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix != nullptr && *prefix != '\0') return prefix;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* pw = getpwuid(getuid());
    home = pw != nullptr ? pw->pw_dir : "";
  }
  return std::string(home) + "/.wine";
}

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

}  // namespace

std::string NativePath(const std::string& windows_path) {
  std::string rest = windows_path;
  std::string base;
  if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) &&
      rest[1] == ':') {
    const char drive =
        static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
    base = WinePrefix() + (drive == 'c'
                               ? std::string("/drive_c")
                               : std::string("/dosdevices/") + drive + ":");
    rest = rest.substr(2);
    if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') base += '/';
  }
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  return base + rest;
}

Status FileReplacement::ResolveTarget() {
  // As many links as the system itself follows; a link that cannot be read
  // leaves the path as it is, for the creation to report why.
  for (int hop = 0; hop < 40; ++hop) {
    char link[PATH_MAX];
    const ssize_t n = ::readlink(target_.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof link) return Status();
    const std::string named(link, static_cast<size_t>(n));
    target_ = named[0] == '/' ? named : FolderOf(target_) + "/" + named;
  }
  // A loop of links: replacing the last one would break the user's link.
  return ErrnoStatus("", ELOOP);
}

std::string FileReplacement::FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Status FileReplacement::CreateTemporary() {
  // Windows refuses to replace a read-only file, administrators included;
  // so does this build, root included.
  struct stat st;
  if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return ErrnoStatus("", EACCES).WithCause(Status::Cause::kReadOnly);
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

Status FileReplacement::Write(std::string_view bytes) {
  return WriteAll(file_.get(), bytes);
}

Status FileReplacement::SyncAndClose() {
  // The replacement holds no descriptor after this, whatever fails.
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

Status FileReplacement::MoveOverTarget() {
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    return ErrnoStatus("", errno);
  }
  return Status();
}

Status FileReplacement::SyncFolder() {
  const UniqueFd folder(::open(FolderOf(target_).c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY));
  if (!folder.valid()) return ErrnoStatus("", errno);
  if (::fsync(folder.get()) != 0) return ErrnoStatus("", errno);
  return Status();
}

void FileReplacement::CloseAndRemove() {
  file_.Reset();
  ::unlink(temporary_.c_str());
}

Status ReadFileContents(const std::string& native_path, std::string* bytes) {
  bytes->clear();
  const UniqueFd file(::open(native_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return ErrnoStatus("", errno);
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(file.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoStatus("", errno);
    }
    if (n == 0) break;
    bytes->append(buf, static_cast<size_t>(n));
  }
  return Status();
}

}  // namespace terazi
