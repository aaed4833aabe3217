// The folder lock's answers that only Windows gives (another user's process
// holding the mutex, an abandoned mutex), given at the system-call boundary
// (this program's import table); the lock as another thread's hold meets
// it; and the mutex let go by the thread that took it, the exporting one,
// while another process meanwhile finds the folder busy.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/output_folder.h"
#include "testing/import_patch.h"
#include "testing/test_files.h"
#include "wide_text.h"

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

TEST(OutputFolderWin32Test, EachAnswerOfTheSystem) {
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
    OutputFolder folder;
    FileWriter& file = folder.Add(dir.Path("TERAZI.txt"));
    const Status s = folder.Open();
    // A failure other than busy is the file's.
    const Status& result = s.ok() ? file.status() : s;
    EXPECT_EQ(result.ok(), c.ok) << c.what << ": " << result.message();
    EXPECT_EQ(file.writing(), c.ok) << c.what;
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

// Learns the folder mutex's name from the system call.
void LearnMutexName(const ScratchDir& dir) {
  ImportPatch create("kernel32.dll", "CreateMutexW",
                     reinterpret_cast<void*>(&FakeCreateMutexW));
  ASSERT_TRUE(create.ok());
  g_create_mutex = reinterpret_cast<CreateMutexWFn>(create.original());
  g_create_error = 0;
  OutputFolder probe;
  probe.Add(dir.Path("probe.txt"));
  ASSERT_TRUE(probe.Open().ok());
}

TEST(OutputFolderWin32Test, BusyWhileAnotherHoldsIt) {
  ScratchDir dir;
  LearnMutexName(dir);
  HANDLE events[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr),
                      CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  const HANDLE holder =
      CreateThread(nullptr, 0, &HoldMutex, events, 0, nullptr);
  ASSERT_NE(holder, nullptr);
  WaitForSingleObject(events[0], INFINITE);
  {
    OutputFolder first;
    first.Add(dir.Path("TERAZI.txt"));
    const Status s = first.Open();
    EXPECT_TRUE(s.busy()) << s.message();
  }
  SetEvent(events[1]);
  WaitForSingleObject(holder, INFINITE);
  CloseHandle(holder);
  CloseHandle(events[0]);
  CloseHandle(events[1]);

  // Free again: held by this thread's folder, kept from another thread
  // until the folder goes.
  const HANDLE other = CreateMutexW(nullptr, FALSE, g_mutex_name.c_str());
  ASSERT_NE(other, nullptr);
  struct Waiter {
    static DWORD WINAPI Try(void* mutex) {
      const DWORD result = WaitForSingleObject(static_cast<HANDLE>(mutex), 0);
      if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
        ReleaseMutex(static_cast<HANDLE>(mutex));
      }
      return result;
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
  {
    OutputFolder folder;
    folder.Add(dir.Path("TERAZI.txt"));
    const Status s = folder.Open();
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(try_from_another_thread(), static_cast<DWORD>(WAIT_TIMEOUT));
  }
  EXPECT_EQ(try_from_another_thread(), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(other);
}

using ReleaseMutexFn = decltype(&ReleaseMutex);
using WriteFileFn = decltype(&WriteFile);

ReleaseMutexFn g_release_mutex = nullptr;
WriteFileFn g_write_file = nullptr;
struct Release {
  DWORD thread;
  BOOL result;
};
std::vector<Release> g_releases;  // every ReleaseMutex call meanwhile
DWORD g_failing_thread = 0;       // its WriteFile calls fail, disk full

BOOL WINAPI RecordReleaseMutex(HANDLE mutex) {
  const BOOL result = g_release_mutex(mutex);
  g_releases.push_back(Release{GetCurrentThreadId(), result});
  return result;
}

BOOL WINAPI FullDiskWriteFile(HANDLE file, LPCVOID bytes, DWORD size,
                              LPDWORD written, LPOVERLAPPED overlapped) {
  if (GetCurrentThreadId() == g_failing_thread) {
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  return g_write_file(file, bytes, size, written, overlapped);
}

const wchar_t kProbeVariable[] = L"TERAZI_OUTPUT_FOLDER_PROBE";

// Whether an OutputFolder of another process finds `dir` busy now: this
// test program, started again for this test with the folder in its
// environment, opens one and tells by its exit status.
bool BusyForAnotherProcess(const ScratchDir& dir) {
  wchar_t program[MAX_PATH];
  EXPECT_NE(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  std::wstring command = std::wstring(L"\"") + program +
                         L"\" --gtest_filter=OutputFolderWin32Test."
                         L"TheLockStaysWithTheExportingThread";
  SetEnvironmentVariableW(kProbeVariable, WideFromUtf8(dir.path()).c_str());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const BOOL started =
      CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                     nullptr, &startup, &process);
  SetEnvironmentVariableW(kProbeVariable, nullptr);
  EXPECT_TRUE(started) << GetLastError();
  if (!started) return false;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_TRUE(code == 10 || code == 11) << code;
  return code == 10;
}

// As in a run: the exporting thread opens the folder, another thread writes
// the file (and may fail midway, the disk full), the exporting thread
// commits. The mutex is let go once, by the exporting thread, and the
// release succeeds; meanwhile another process is kept out.
TEST(OutputFolderWin32Test, TheLockStaysWithTheExportingThread) {
  wchar_t probe[MAX_PATH];
  if (GetEnvironmentVariableW(kProbeVariable, probe, MAX_PATH) != 0) {
    UINT code;
    {
      OutputFolder folder;
      folder.Add(Utf8FromWide(probe) + "\\probe.txt");
      const Status s = folder.Open();
      code = s.busy() ? 10 : s.ok() ? 11 : 12;
    }
    ExitProcess(code);
  }
  const struct {
    const char* what;
    bool disk_full;
    FileState state;
    const char* after;
  } cases[] = {
      {"written", false, FileState::kReplaced, "new"},
      {"its writing failed", true, FileState::kFailed, "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("TERAZI.txt", "old");
    const std::string bytes = std::string("new") + std::string(600000, ' ');
    {
      ImportPatch release("kernel32.dll", "ReleaseMutex",
                          reinterpret_cast<void*>(&RecordReleaseMutex));
      ImportPatch write("kernel32.dll", "WriteFile",
                        reinterpret_cast<void*>(&FullDiskWriteFile));
      ASSERT_TRUE(release.ok() && write.ok());
      g_release_mutex = reinterpret_cast<ReleaseMutexFn>(release.original());
      g_write_file = reinterpret_cast<WriteFileFn>(write.original());
      g_releases.clear();
      {
        OutputFolder folder;
        FileWriter& file = folder.Add(dir.Path("TERAZI.txt"));
        ASSERT_TRUE(folder.Open().ok());
        std::thread writer([&]() {
          if (c.disk_full) g_failing_thread = GetCurrentThreadId();
          (void)file.Append(bytes);
          g_failing_thread = 0;
        });
        writer.join();
        EXPECT_TRUE(g_releases.empty()) << "nothing let go by the writer";
        EXPECT_TRUE(BusyForAnotherProcess(dir)) << "after the writing thread";
        folder.Commit();
        EXPECT_EQ(file.state(), c.state) << file.status().message();
        if (c.disk_full) {
          EXPECT_EQ(file.status().code(), ERROR_DISK_FULL);
        }
        EXPECT_TRUE(BusyForAnotherProcess(dir)) << "after the commit";
      }
      ASSERT_EQ(g_releases.size(), 1u);
      EXPECT_EQ(g_releases[0].thread, GetCurrentThreadId());
      EXPECT_TRUE(g_releases[0].result) << "let go by its owner";
    }
    EXPECT_FALSE(BusyForAnotherProcess(dir)) << "after the folder";
    EXPECT_EQ(dir.Read("TERAZI.txt").substr(0, 3), c.after);
    EXPECT_EQ(dir.EntryCount(), 1);
  }
}

using DeleteFileWFn = decltype(&DeleteFileW);
DeleteFileWFn g_delete = nullptr;
int g_held_deletes = 0;  // calls answered "held by another program"

BOOL WINAPI FakeDeleteFileW(LPCWSTR path) {
  if (g_held_deletes > 0) {
    --g_held_deletes;
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  return g_delete(path);
}

// A report that a scanner holds for a moment is removed once it lets go;
// one held longer than the wait stays, with the system's reason.
TEST(OutputFolderWin32Test, RemoveWaitsOutAShortHold) {
  const struct {
    const char* what;
    int held;
    bool removed;
  } cases[] = {
      {"held for a moment", 3, true},
      {"held throughout", 1000000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("rapor.txt", "x");
    ImportPatch patch("kernel32.dll", "DeleteFileW",
                      reinterpret_cast<void*>(&FakeDeleteFileW));
    ASSERT_TRUE(patch.ok());
    g_delete = reinterpret_cast<DeleteFileWFn>(patch.original());
    g_held_deletes = c.held;
    OutputFolder folder;
    const Status s = folder.Remove(dir.Path("rapor.txt"));
    g_held_deletes = 0;
    EXPECT_EQ(s.ok(), c.removed) << s.message();
    EXPECT_EQ(dir.Exists("rapor.txt"), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(s.code(), static_cast<long>(ERROR_SHARING_VIOLATION));
      EXPECT_FALSE(s.busy());
    }
  }
}

}  // namespace
}  // namespace terazi
