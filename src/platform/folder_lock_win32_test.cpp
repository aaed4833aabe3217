// The folder lock's answers that only Windows gives (another user's process
// holding the mutex, an abandoned mutex), given at the system-call boundary
// (this program's import table), and the lock itself as one process's
// shares meet another thread's hold.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/folder_lock.h"
#include "testing/import_patch.h"
#include "testing/test_files.h"

namespace terazi {
namespace {

using CreateMutexWFn = decltype(&CreateMutexW);
using WaitForSingleObjectFn = decltype(&WaitForSingleObject);

CreateMutexWFn g_create_mutex = nullptr;
WaitForSingleObjectFn g_wait = nullptr;
DWORD g_create_error = 0;   // CreateMutexW fails with it; 0: the real call
DWORD g_wait_result = 0;    // WaitForSingleObject's answer; 0: the real one
std::wstring g_mutex_name;  // the name the lock asked for

HANDLE WINAPI FakeCreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL owned,
                               LPCWSTR name) {
  g_mutex_name = name != nullptr ? name : L"";
  if (g_create_error != 0) {
    SetLastError(g_create_error);
    return nullptr;
  }
  return g_create_mutex(security, owned, name);
}

DWORD WINAPI FakeWaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  const DWORD real = g_wait(handle, milliseconds);
  if (g_wait_result == 0) return real;
  // A mutex the stand-in says was not taken must not stay taken.
  if (g_wait_result != WAIT_ABANDONED &&
      (real == WAIT_OBJECT_0 || real == WAIT_ABANDONED)) {
    ReleaseMutex(handle);
  }
  return g_wait_result;
}

TEST(FolderLockWin32Test, EachAnswerOfTheSystem) {
  ScratchDir dir;
  const struct {
    const char* what;
    DWORD create_error;
    DWORD wait_result;
    bool ok;
    bool busy;
  } cases[] = {
      {"taken", 0, 0, true, false},
      // The last owner ended without letting it go: the lock is free.
      {"abandoned", 0, WAIT_ABANDONED, true, false},
      {"held by another process", 0, WAIT_TIMEOUT, false, true},
      // Made by another user's process, which still holds it open.
      {"another user's", ERROR_ACCESS_DENIED, 0, false, true},
      // The name is another kind of object's: no run holds the folder.
      {"name taken by an event", ERROR_INVALID_HANDLE, 0, false, false},
  };
  for (const auto& c : cases) {
    ImportPatch create("kernel32.dll", "CreateMutexW",
                       reinterpret_cast<void*>(&FakeCreateMutexW));
    ImportPatch wait("kernel32.dll", "WaitForSingleObject",
                     reinterpret_cast<void*>(&FakeWaitForSingleObject));
    ASSERT_TRUE(create.ok() && wait.ok());
    g_create_mutex = reinterpret_cast<CreateMutexWFn>(create.original());
    g_wait = reinterpret_cast<WaitForSingleObjectFn>(wait.original());
    g_create_error = c.create_error;
    g_wait_result = c.wait_result;
    FolderLock lock;
    const Status s = lock.Acquire(dir.path());
    EXPECT_EQ(s.ok(), c.ok) << c.what << ": " << s.message();
    EXPECT_EQ(s.busy(), c.busy) << c.what << ": " << s.message();
    EXPECT_EQ(g_mutex_name.rfind(L"Global\\terazi-aktar-", 0), 0u) << c.what;
  }
}

// Holds the folder's mutex on a thread of its own: a mutex is owned by a
// thread, so to this process's lock the hold looks like another process's.
DWORD WINAPI HoldMutex(void* arg) {
  auto* events = static_cast<HANDLE*>(arg);
  const HANDLE mutex = CreateMutexW(nullptr, TRUE, g_mutex_name.c_str());
  SetEvent(events[0]);
  WaitForSingleObject(events[1], INFINITE);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}

TEST(FolderLockWin32Test, SharedInTheProcessBusyWhileAnotherHoldsIt) {
  ScratchDir dir;
  {
    // Learns the mutex's name from the system call.
    ImportPatch create("kernel32.dll", "CreateMutexW",
                       reinterpret_cast<void*>(&FakeCreateMutexW));
    ASSERT_TRUE(create.ok());
    g_create_mutex = reinterpret_cast<CreateMutexWFn>(create.original());
    g_create_error = 0;
    FolderLock probe;
    ASSERT_TRUE(probe.Acquire(dir.path()).ok());
  }
  HANDLE events[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr),
                      CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  const HANDLE holder =
      CreateThread(nullptr, 0, &HoldMutex, events, 0, nullptr);
  ASSERT_NE(holder, nullptr);
  WaitForSingleObject(events[0], INFINITE);
  FolderLock first;
  Status s = first.Acquire(dir.path());
  EXPECT_TRUE(s.busy()) << s.message();
  SetEvent(events[1]);
  WaitForSingleObject(holder, INFINITE);
  CloseHandle(holder);
  CloseHandle(events[0]);
  CloseHandle(events[1]);

  // Free again: two shares of this process hold it together.
  s = first.Acquire(dir.path());
  ASSERT_TRUE(s.ok()) << s.message();
  FolderLock second;
  ASSERT_TRUE(second.Acquire(dir.path()).ok());
  first.Release();
  const HANDLE other = CreateMutexW(nullptr, FALSE, g_mutex_name.c_str());
  ASSERT_NE(other, nullptr);
  // Still held by this process's thread: another thread cannot take it.
  struct Waiter {
    static DWORD WINAPI Try(void* mutex) {
      return WaitForSingleObject(static_cast<HANDLE>(mutex), 0);
    }
  };
  auto try_from_another_thread = [&]() {
    const HANDLE t = CreateThread(nullptr, 0, &Waiter::Try, other, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    DWORD result = 0;
    GetExitCodeThread(t, &result);
    CloseHandle(t);
    return result;
  };
  EXPECT_EQ(try_from_another_thread(), static_cast<DWORD>(WAIT_TIMEOUT));
  second.Release();
  const DWORD after = try_from_another_thread();
  EXPECT_TRUE(after == WAIT_OBJECT_0 || after == WAIT_ABANDONED) << after;
  CloseHandle(other);
}

}  // namespace
}  // namespace terazi
