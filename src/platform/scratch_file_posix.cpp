/*
 * Creates an unnamed read-write scratch file in the folder $TMPDIR names (or /tmp), appends bytes
 * to it and reads them back at given offsets, retrying calls a signal interrupts. Create must
 * succeed before Write or ReadAt use file_.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/scratch_file.h"

namespace terazi {
namespace {

// An empty TMPDIR counts as unset, so the open is never given an empty folder.
std::string ScratchFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

Status ScratchFile::Create() {
  const std::string folder = ScratchFolder();
  // A file without a name: nothing is left behind, whatever ends the run.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Only these errors, which open gives where O_TMPFILE is not supported, fall back to a named
  // file; any other error, such as a missing folder, fails at once.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without such files: a name, removed at once.
    std::string name = folder + "/terazi-aktar-XXXXXX";
    // mkostemp replaces the six X's in place, hence a mutable buffer; unlinking at once leaves the
    // descriptor as the only way to the file.
    fd = ::mkostemp(&name[0], O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) return ErrnoStatus("", errno);
  file_ = UniqueFd(fd);
  return Status();
}

Status ScratchFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked; the loop drops what was written and writes the rest,
    // so the bytes go in whole or an error returns.
    const ssize_t n = ::write(file_.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoStatus("", errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return Status();
}

Status ScratchFile::ReadAt(unsigned long long offset, char* buffer, size_t size,
                           size_t* read) {
  for (;;) {
    // pread leaves the file position alone, so reads never move where the next write lands.
    const ssize_t n =
        ::pread(file_.get(), buffer, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoStatus("", errno);
    }
    *read = static_cast<size_t>(n);
    return Status();
  }
}

}  // namespace terazi
