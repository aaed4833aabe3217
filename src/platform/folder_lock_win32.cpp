#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>

#include "platform/folder_lock.h"
#include "platform/win32_error.h"
#include "wide_text.h"

namespace terazi {

Status FolderLock::LockSystem(const std::string& folder, SystemHandle* lock) {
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

void FolderLock::UnlockSystem(SystemHandle* lock) {
  ReleaseMutex(lock->get());
  lock->Reset();
}

}  // namespace terazi
