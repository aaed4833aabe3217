#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>

#include "held_file.h"
#include "platform/output_folder.h"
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

// Windows refuses to move a file over a read-only one; Wine moves it all the
// same, so the attribute is looked at first on every system.
bool ReadOnly(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

Status ReadOnlyStatus() {
  return Win32Status("", ERROR_ACCESS_DENIED)
      .WithCause(Status::Cause::kReadOnly);
}

// Wine's ntdll names itself; Windows' has no such export.
bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr &&
         GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

Status FileWriter::ResolveTarget() { return Status(); }

Status FileWriter::CreateTemporary() {
  if (ReadOnly(GetFileAttributesW(WideFromUtf8(target_).c_str()))) {
    return ReadOnlyStatus();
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
  if (err != 0) return HeldFileStatus(err);
  file_ = UniqueHandle(h);
  return Status();
}

Status FileWriter::Write(std::string_view bytes) {
  return WriteAll(file_.get(), bytes);
}

Status FileWriter::SyncAndClose() {
  // The writer holds no handle after this, whatever fails.
  UniqueHandle file = std::move(file_);
  Status s;
  if (!FlushFileBuffers(file.get())) s = LastErrorStatus("");
  if (!file.Close() && s.ok()) s = LastErrorStatus("");
  return s;
}

Status FileWriter::CheckTarget() {
  const std::wstring target = WideFromUtf8(target_);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  // Nothing there: the move makes the file.
  if (attributes == INVALID_FILE_ATTRIBUTES) return Status();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Win32Status("", ERROR_ACCESS_DENIED);
  }
  if (ReadOnly(attributes)) return ReadOnlyStatus();
  // ReplaceFileW opens the file it replaces for deletion, sharing reading,
  // writing and deletion, and a move over a file deletes it: a program that
  // holds the file without delete sharing refuses such an open (32), as it
  // would refuse the move. Opened so, and closed again at once, it is
  // waited for as the move would wait.
  HANDLE h = INVALID_HANDLE_VALUE;
  const DWORD err = RetryWhileHeld([&]() -> DWORD {
    h = CreateFileW(target.c_str(), DELETE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  });
  if (err == ERROR_FILE_NOT_FOUND) return Status();
  if (err != 0) return HeldFileStatus(err);
  // Closed here: a move over a file that is open, even sharing everything,
  // fails.
  const UniqueHandle opened(h);
  return Status();
}

Status FileWriter::MoveOverTarget(bool* left) {
  *left = false;
  const std::wstring target = WideFromUtf8(target_);
  const std::wstring temporary = WideFromUtf8(temporary_);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // No target: a plain move, which fails should one appear meanwhile.
    const DWORD err = MoveHeld(temporary, target, MOVEFILE_WRITE_THROUGH);
    return err == 0 ? Status() : HeldFileStatus(err);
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
    return err == 0 ? Status() : HeldFileStatus(err);
  }
  // ReplaceFileW keeps of the old file its creation time, short name,
  // object ID, DACLs, encryption, compression and named streams, which a
  // move would take from the new file (the owner is not in that list).
  // It opens the new file without sharing, so a scanner that opened it after
  // it was closed makes it fail (32, 5), as does a target held open; both
  // files then keep their names and the call is made again. Made again as
  // well: 1175, the old file could not be deleted, both names kept.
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
  if (Exists(target) || !Exists(temporary)) return HeldFileStatus(err);
  const DWORD moved = MoveHeld(temporary, target, MOVEFILE_WRITE_THROUGH);
  if (moved == 0) return Status();
  *left = Exists(temporary) && !Exists(target);
  return HeldFileStatus(moved);
}

void FileWriter::CloseAndRemove() {
  file_.Reset();
  DeleteFileW(WideFromUtf8(temporary_).c_str());
}

std::string OutputFolder::FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash + (slash == 2 && path[1] == ':' ? 1 : 0));
}

Status OutputFolder::LockSystem(const std::string& folder, SystemHandle* lock) {
  // A named mutex leaves no file behind, and Windows lets it go when the
  // process ends, however it ends (the next owner sees it abandoned, which
  // is as good). The name comes from the folder's full path, letter case
  // folded as the file system folds it; a mutex name takes no backslash,
  // so it carries the path's hash.
  std::wstring full(MAX_PATH, L'\0');
  const std::wstring wide = WideFromUtf8(folder);
  for (;;) {
    const DWORD n = GetFullPathNameW(
        wide.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (n == 0) return LastErrorStatus("");
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  while (!full.empty() && (full.back() == L'\\' || full.back() == L'/')) {
    full.pop_back();
  }
  CharUpperBuffW(&full[0], static_cast<DWORD>(full.size()));
  unsigned long long hash = 14695981039346656037ull;
  for (wchar_t c : full) {
    if (c == L'/') c = L'\\';
    hash = (hash ^ static_cast<unsigned short>(c)) * 1099511628211ull;
  }
  wchar_t name[64];
  swprintf(name, 64, L"Global\\terazi-aktar-%016llx", hash);
  UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name));
  if (!mutex.valid()) {
    // Made by another user's process, which still holds it open.
    if (GetLastError() == ERROR_ACCESS_DENIED) {
      return Win32Status("", ERROR_BUSY).AsBusy();
    }
    return LastErrorStatus("");
  }
  const DWORD waited = WaitForSingleObject(mutex.get(), 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    return Win32Status("", ERROR_BUSY).AsBusy();
  }
  *lock = std::move(mutex);
  return Status();
}

// The folder lets its lock go on the thread that took it, the mutex's owner:
// from any other thread ReleaseMutex fails, and the mutex would stay owned
// until the handle closes.
void OutputFolder::UnlockSystem(SystemHandle* lock) {
  ReleaseMutex(lock->get());
  lock->Reset();
}

Status OutputFolder::SyncFolder(const std::string&) {
  // Windows documents no flush of a folder's entries, so none is made. Nor
  // are the moves documented as written through: MoveFileExW promises it
  // for MOVEFILE_WRITE_THROUGH only where a move is done as a copy and a
  // delete (another volume, never the case beside the target; the flag is
  // kept for that case), and ReplaceFileW's REPLACEFILE_WRITE_THROUGH is
  // documented as not supported. What is promised: each new file's bytes
  // were flushed (FlushFileBuffers) before its move, and a move only changes
  // names. So a power cut soon after a run may leave each file with its old
  // bytes or its new ones, whole, possibly one new and the other old.
  return Status();
}

Status OutputFolder::RemoveSystem(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND
               ? Status()
               : Win32Status("", err);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Win32Status("", ERROR_ACCESS_DENIED);
  }
  // Wine deletes a read-only file; Windows refuses, so it is looked at here.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return Win32Status("", ERROR_ACCESS_DENIED)
        .WithCause(Status::Cause::kReadOnly);
  }
  const DWORD err = RetryWhileHeld([&]() -> DWORD {
    if (DeleteFileW(wide.c_str())) return 0;
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND ? 0 : e;
  });
  return err == 0 ? Status() : Win32Status("", err);
}

}  // namespace terazi
