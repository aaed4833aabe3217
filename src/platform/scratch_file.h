// A scratch file: bytes put aside on the disk while a run goes on, read back
// once, and gone with the file's owner (or with the process, however it
// ends), so that a list of any length costs no memory.
#ifndef TERAZI_PLATFORM_SCRATCH_FILE_H_
#define TERAZI_PLATFORM_SCRATCH_FILE_H_

#include <functional>
#include <memory>
#include <string_view>

#include "platform/status.h"
#include "system_handle.h"

namespace terazi {

// One scratch file in the system's folder for them (Linux: $TMPDIR, else
// /tmp, with no name in the folder; Windows: the user's temporary folder,
// deleted on close, never the drive's root). Appends are gathered and
// written in blocks; the first failure is kept, and after it nothing more is
// written.
class ScratchFile {
 public:
  ScratchFile();
  ~ScratchFile();
  ScratchFile(ScratchFile&&) noexcept;
  ScratchFile& operator=(ScratchFile&&) noexcept;

  // Makes the file. Until it is made, Append keeps nothing.
  Status Open();
  bool is_open() const { return file_.valid(); }

  // Adds `bytes` after those before. May be called on another thread than
  // Open's while that thread waits.
  void Append(std::string_view bytes);

  // Hands everything appended, in order and in pieces, to `take`, and stops
  // at its first failure. The file may be read more than once. A file that
  // could not be made gives its failure; one never opened has nothing.
  Status ReadAll(const std::function<Status(std::string_view)>& take);

  // The first failure of Open or Append; ok otherwise.
  const Status& status() const { return error_; }

 private:
  void Flush();

  // The platform's parts (scratch_file_posix.cpp, scratch_file_win32.cpp).
  Status Create();
  Status Write(std::string_view bytes);
  // Reads up to `size` bytes from `offset`; *read is 0 at the end.
  Status ReadAt(unsigned long long offset, char* buffer, size_t size,
                size_t* read);

  SystemHandle file_;
  Status error_;
  std::unique_ptr<char[]> buffer_;
  size_t buffered_ = 0;
};

}  // namespace terazi

#endif  // TERAZI_PLATFORM_SCRATCH_FILE_H_
