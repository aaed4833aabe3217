// Waiting out another program that holds a file for a moment: a virus
// scanner or the search indexer opens a file right after it was written and
// closed, the POS program holds its settings file while it saves it. Such a
// hold ends within a second or so; the call that met it is made again for a
// bounded time, as mature Windows tools do for renames and deletes.
#ifndef TERAZI_PLATFORM_WIN32_HELD_FILE_H_
#define TERAZI_PLATFORM_WIN32_HELD_FILE_H_

#include <windows.h>

#include "platform/status.h"
#include "platform/win32_error.h"

namespace terazi {

// How long a call is made again, in all, before its failure stands.
constexpr DWORD kHeldFileWaitMs = 2000;

// The errors another program's open handle gives: no sharing (32), a file
// opened for deletion or held by a scanner (5), a locked range (33), and
// ReplaceFileW's "the replaced file could not be deleted" (1175), after
// which both files keep their names.
inline bool IsHeldFileError(DWORD err) {
  return err == ERROR_SHARING_VIOLATION || err == ERROR_ACCESS_DENIED ||
         err == ERROR_LOCK_VIOLATION || err == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Calls `attempt` (which returns 0 on success, else a Windows error number)
// again while it fails with IsHeldFileError, for about kHeldFileWaitMs in
// all: the first waits are a few milliseconds, the longest 100 ms. Returns
// the last attempt's result. A call that succeeds at once costs nothing
// more.
template <typename Attempt>
DWORD RetryWhileHeld(Attempt attempt) {
  const DWORD start = GetTickCount();
  DWORD wait = 5;
  for (;;) {
    const DWORD err = attempt();
    if (err == 0 || !IsHeldFileError(err)) return err;
    // Unsigned difference: right across the tick count's wrap.
    const DWORD spent = GetTickCount() - start;
    if (spent >= kHeldFileWaitMs) return err;
    const DWORD left = kHeldFileWaitMs - spent;
    Sleep(wait < left ? wait : left);
    wait = wait * 2 > 100 ? 100 : wait * 2;
  }
}

// The status of a file's call that still fails after RetryWhileHeld, with
// what the user can mend: a sharing or lock violation is another program
// that holds the file (kHeld), an access denied a missing right or a file
// being deleted (kAccessDenied).
inline Status HeldFileStatus(DWORD err) {
  const Status s = Win32Status("", err);
  if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) {
    return s.WithCause(Status::Cause::kHeld);
  }
  if (err == ERROR_ACCESS_DENIED) {
    return s.WithCause(Status::Cause::kAccessDenied);
  }
  return s;
}

}  // namespace terazi

#endif  // TERAZI_PLATFORM_WIN32_HELD_FILE_H_
