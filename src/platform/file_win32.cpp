#include <windows.h>

#include <string>
#include <utility>

#include "held_file.h"
#include "platform/file.h"
#include "platform/win32_error.h"
#include "wide_text.h"

namespace terazi {
namespace {

Status WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x40000000
                            ? 0x40000000
                            : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr)) {
      return LastErrorStatus("");
    }
    bytes.remove_prefix(written);
  }
  return Status();
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// MoveFileExW, made again while another program holds either file.
DWORD MoveHeld(const std::wstring& from, const std::wstring& to, DWORD flags) {
  return RetryWhileHeld([&]() -> DWORD {
    return MoveFileExW(from.c_str(), to.c_str(), flags) ? 0 : GetLastError();
  });
}

// Wine's ntdll names itself; Windows' has no such export.
bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr &&
         GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

std::string NativePath(const std::string& windows_path) { return windows_path; }

Status FileReplacement::ResolveTarget() { return Status(); }

std::string FileReplacement::FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash + (slash == 2 && path[1] == ':' ? 1 : 0));
}

Status FileReplacement::CreateTemporary() {
  // Windows refuses to move a file over a read-only one; Wine moves it all
  // the same, so the attribute is looked at first on every system.
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(target_).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Win32Status("", ERROR_ACCESS_DENIED)
        .WithCause(Status::Cause::kReadOnly);
  }
  // Under the folder's lock whatever stands at the name is an ended run's
  // leftover, or something planted there: the name goes (a link, not what
  // it names). A leftover that a scanner holds cannot go, or goes only when
  // the scanner lets it go (meanwhile CREATE_NEW is refused): both are
  // waited for.
  const std::wstring temporary = WideFromUtf8(temporary_);
  HANDLE h = INVALID_HANDLE_VALUE;
  const DWORD err = RetryWhileHeld([&]() -> DWORD {
    if (!DeleteFileW(temporary.c_str())) {
      const DWORD e = GetLastError();
      if (e != ERROR_FILE_NOT_FOUND) return e;
    }
    // No sharing while it is written; CREATE_NEW opens nothing that exists.
    h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  });
  if (err == ERROR_PATH_NOT_FOUND) {
    return Win32Status("", err).WithCause(Status::Cause::kFolderMissing);
  }
  if (err != 0) return Win32Status("", err);
  file_ = UniqueHandle(h);
  return Status();
}

Status FileReplacement::Write(std::string_view bytes) {
  return WriteAll(file_.get(), bytes);
}

Status FileReplacement::SyncAndClose() {
  // The replacement holds no handle after this, whatever fails.
  UniqueHandle file = std::move(file_);
  Status s;
  if (!FlushFileBuffers(file.get())) s = LastErrorStatus("");
  if (!file.Close() && s.ok()) s = LastErrorStatus("");
  return s;
}

Status FileReplacement::MoveOverTarget() {
  const std::wstring target = WideFromUtf8(target_);
  const std::wstring temporary = WideFromUtf8(temporary_);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // No target: a plain move, which fails should one appear meanwhile.
    const DWORD err = MoveHeld(temporary, target, MOVEFILE_WRITE_THROUGH);
    return err == 0 ? Status() : Win32Status("", err);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Win32Status("", ERROR_ACCESS_DENIED);
  }
  // The attributes the user set, given to the new file before it moves.
  const DWORD kept =
      attributes &
      (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  if (!SetFileAttributesW(temporary.c_str(),
                          kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL)) {
    return LastErrorStatus("");
  }
  if (RunningUnderWine()) {
    // Wine's ReplaceFileW moves the target aside and then the new file in:
    // a moment with no target, and a stray file when the target is held
    // open. Its plain move replaces in one step.
    const DWORD err = MoveHeld(
        temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return err == 0 ? Status() : Win32Status("", err);
  }
  // ReplaceFileW keeps the old file's security, owner, creation time and
  // streams, which a move would take from the new file. It opens the new
  // file without sharing, so a scanner that opened it after it was closed
  // makes it fail (32, 5), as does a target held open; both files then
  // keep their names and the call is made again. Made again as well: 1175,
  // the old file could not be deleted, both names kept.
  const DWORD err = RetryWhileHeld([&]() -> DWORD {
    return ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
               ? 0
               : GetLastError();
  });
  if (err == 0) return Status();
  // Half done: without a backup name, 1176 means the old file is deleted
  // and the new one kept its name, 1177 that the old file was left under
  // another name. Where the target's name is empty and the new file stands
  // whole, it is put there by name; only when that fails too is the new
  // file left where it is, the one copy, for the message to name.
  if (Exists(target) || !Exists(temporary)) return Win32Status("", err);
  const DWORD moved = MoveHeld(temporary, target, MOVEFILE_WRITE_THROUGH);
  if (moved == 0) return Status();
  new_file_left_ = Exists(temporary) && !Exists(target);
  return Win32Status("", moved);
}

Status FileReplacement::SyncFolder() {
  // A folder cannot be flushed on Windows; the moves are written through.
  return Status();
}

void FileReplacement::CloseAndRemove() {
  file_.Reset();
  DeleteFileW(WideFromUtf8(temporary_).c_str());
}

Status ReadFileContents(const std::string& native_path, std::string* bytes) {
  bytes->clear();
  const UniqueHandle file(
      CreateFileW(WideFromUtf8(native_path).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return LastErrorStatus("");
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buf, sizeof buf, &n, nullptr))
      return LastErrorStatus("");
    if (n == 0) break;
    bytes->append(buf, n);
  }
  return Status();
}

}  // namespace terazi
