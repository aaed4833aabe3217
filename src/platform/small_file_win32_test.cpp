// A settings file that another program holds open or saves: CreateFileW's
// and ReadFile's outcomes are given at the system-call boundary (this
// program's import table), and a real hold shows the same (another handle
// without sharing), as does a real save by ReplaceFileW while the file is
// open for reading.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/file_pieces.h"
#include "platform/small_file.h"
#include "testing/import_patch.h"
#include "testing/test_files.h"
#include "wide_text.h"

namespace terazi {
namespace {

using CreateFileWFn = decltype(&CreateFileW);

CreateFileWFn g_create_file = nullptr;
std::wstring g_held;      // the path whose opening fails
DWORD g_error = 0;        // with this error
int g_failures_left = 0;  // this many times; -1: for ever
int g_calls = 0;

// What the user can mend of a read that still fails with `error`.
Status::Cause CauseOf(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return Status::Cause::kHeld;
    case ERROR_ACCESS_DENIED:
      return Status::Cause::kAccessDenied;
    default:
      return Status::Cause::kOther;
  }
}

HANDLE WINAPI FakeCreateFileW(LPCWSTR path, DWORD access, DWORD share,
                              LPSECURITY_ATTRIBUTES security, DWORD disposition,
                              DWORD flags, HANDLE template_file) {
  if (g_held == path) {
    ++g_calls;
    if (g_failures_left != 0) {
      if (g_failures_left > 0) --g_failures_left;
      SetLastError(g_error);
      return INVALID_HANDLE_VALUE;
    }
  }
  return g_create_file(path, access, share, security, disposition, flags,
                       template_file);
}

TEST(SmallFileWin32Test, AFileHeldForAMomentIsWaitedFor) {
  ScratchDir dir;
  dir.Write("LumSettings.txt", "<x/>");
  const std::string path = dir.Path("LumSettings.txt");
  const struct {
    const char* what;
    std::string path;
    DWORD error;
    int failures;
    bool read;
    SmallFileProblem problem;
    bool waited;  // about 2 s
  } cases[] = {
      {"32 once", path, ERROR_SHARING_VIOLATION, 1, true,
       SmallFileProblem::kNone, false},
      {"5 three times", path, ERROR_ACCESS_DENIED, 3, true,
       SmallFileProblem::kNone, false},
      {"33 once", path, ERROR_LOCK_VIOLATION, 1, true, SmallFileProblem::kNone,
       false},
      {"32 for ever", path, ERROR_SHARING_VIOLATION, -1, false,
       SmallFileProblem::kUnreadable, true},
      {"5 for ever", path, ERROR_ACCESS_DENIED, -1, false,
       SmallFileProblem::kUnreadable, true},
      // Not waited for: nothing is there, or it is no hold.
      {"missing", dir.Path("missing.txt"), 0, 0, false,
       SmallFileProblem::kMissing, false},
      {"2 for ever", path, ERROR_FILE_NOT_FOUND, -1, false,
       SmallFileProblem::kMissing, false},
      {"87 for ever", path, ERROR_INVALID_PARAMETER, -1, false,
       SmallFileProblem::kUnreadable, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImportPatch patch("kernel32.dll", "CreateFileW",
                      reinterpret_cast<void*>(&FakeCreateFileW));
    ASSERT_TRUE(patch.ok());
    g_create_file = reinterpret_cast<CreateFileWFn>(patch.original());
    g_held = WideFromUtf8(c.path);
    g_error = c.error;
    g_failures_left = c.failures;
    g_calls = 0;
    std::string bytes;
    SmallFileProblem problem = SmallFileProblem::kNone;
    const auto start = std::chrono::steady_clock::now();
    const Status s = ReadSmallFile(c.path, 16, &bytes, &problem);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_EQ(s.ok(), c.read) << s.message();
    EXPECT_EQ(bytes, c.read ? "<x/>" : "");
    EXPECT_EQ(problem, c.problem);
    if (!c.read && c.error != 0) {
      EXPECT_EQ(s.code(), static_cast<long>(c.error));
      EXPECT_EQ(s.cause(), CauseOf(c.error));
    }
    if (c.waited) {
      EXPECT_GE(seconds, 1.9);
      EXPECT_LT(seconds, 6.0);
      EXPECT_GT(g_calls, 5);
    } else {
      EXPECT_LT(seconds, 1.0);
      if (c.failures > 0) {
        EXPECT_EQ(g_calls, c.failures + 1);
      }
    }
  }
}

Status NoPieceExpected(std::string_view piece) {
  ADD_FAILURE() << "a piece of " << piece.size() << " bytes";
  return Status();
}

// A file held throughout by another handle without sharing, as the POS
// program's while it saves: a small file is waited for and then unreadable;
// read in pieces it is told as held without a wait (the old scale file,
// which only a comparison needs) or waited for, as asked.
TEST(SmallFileWin32Test, AFileHeldThroughoutIsUnreadable) {
  ScratchDir dir;
  dir.Write("LumSettings.txt", "<x/>");
  const std::string path = dir.Path("LumSettings.txt");
  const HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, 0,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const struct {
    const char* how;
    std::function<Status(SmallFileProblem*)> read;
    SmallFileProblem problem;
  } cases[] = {
      {"small file",
       [&path](SmallFileProblem* problem) {
         std::string bytes;
         const Status s = ReadSmallFile(path, 16, &bytes, problem);
         EXPECT_EQ(bytes, "");
         return s;
       },
       SmallFileProblem::kUnreadable},
      {"pieces, no wait",
       [&path](SmallFileProblem* problem) {
         return ReadFileInPieces(path, 16, NoPieceExpected, problem,
                                 HeldFileWait::kNone);
       },
       SmallFileProblem::kHeld},
      {"pieces, a brief wait",
       [&path](SmallFileProblem* problem) {
         return ReadFileInPieces(path, 16, NoPieceExpected, problem,
                                 HeldFileWait::kBriefly);
       },
       SmallFileProblem::kUnreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    SmallFileProblem problem = SmallFileProblem::kNone;
    const Status s = c.read(&problem);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(s.code(), ERROR_SHARING_VIOLATION) << s.message();
    EXPECT_EQ(s.cause(), Status::Cause::kHeld);
    EXPECT_FALSE(s.description().empty());
  }
  CloseHandle(h);
}

using ReadFileFn = decltype(&ReadFile);

ReadFileFn g_read_file = nullptr;
DWORD g_read_error = 0;        // the error of the failing reads
int g_read_failures_left = 0;  // this many; -1: for ever
int g_reads = 0;

BOOL WINAPI FakeReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read,
                         LPOVERLAPPED overlapped) {
  ++g_reads;
  if (g_read_failures_left != 0) {
    if (g_read_failures_left > 0) --g_read_failures_left;
    SetLastError(g_read_error);
    return FALSE;
  }
  return g_read_file(file, buffer, size, read, overlapped);
}

// A read that another program's lock or handle refuses (the POS saving the
// file) is made again for about a second; any other failure stands.
TEST(SmallFileWin32Test, ARefusedReadIsMadeAgain) {
  ScratchDir dir;
  dir.Write("LumSettings.txt", "<x/>");
  const std::string path = dir.Path("LumSettings.txt");
  const struct {
    const char* what;
    DWORD error;
    int failures;
    bool read;
    SmallFileProblem problem;
    int reads;  // ReadFile calls; -1: more than five
  } cases[] = {
      // One read finds the data, the next the end.
      {"33 once", ERROR_LOCK_VIOLATION, 1, true, SmallFileProblem::kNone, 3},
      {"32 twice", ERROR_SHARING_VIOLATION, 2, true, SmallFileProblem::kNone,
       4},
      {"33 for ever", ERROR_LOCK_VIOLATION, -1, false, SmallFileProblem::kHeld,
       -1},
      {"32 for ever", ERROR_SHARING_VIOLATION, -1, false,
       SmallFileProblem::kHeld, -1},
      {"23 once: no hold", ERROR_CRC, 1, false, SmallFileProblem::kUnreadable,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImportPatch patch("kernel32.dll", "ReadFile",
                      reinterpret_cast<void*>(&FakeReadFile));
    ASSERT_TRUE(patch.ok());
    g_read_file = reinterpret_cast<ReadFileFn>(patch.original());
    g_read_error = c.error;
    g_read_failures_left = c.failures;
    g_reads = 0;
    std::string bytes;
    SmallFileProblem problem = SmallFileProblem::kNone;
    const Status s = ReadSettledSmallFile(
        path, 16, [](const std::string&) { return true; }, &bytes, &problem);
    EXPECT_EQ(s.ok(), c.read) << s.message();
    EXPECT_EQ(bytes, c.read ? "<x/>" : "");
    EXPECT_EQ(problem, c.problem);
    if (!c.read) {
      EXPECT_EQ(s.code(), static_cast<long>(c.error));
      EXPECT_EQ(s.cause(), CauseOf(c.error));
    }
    if (c.reads >= 0) {
      EXPECT_EQ(g_reads, c.reads);
    } else {
      EXPECT_GT(g_reads, 5);
    }
  }
}

std::wstring g_replacement;  // saved over the file during the first read
DWORD g_replace_error = 0;
bool g_replaced = false;

BOOL WINAPI ReadFileWhileSaved(HANDLE file, LPVOID buffer, DWORD size,
                               LPDWORD read, LPOVERLAPPED overlapped) {
  if (!g_replaced) {
    g_replaced = true;
    const std::wstring target = g_held;
    g_replace_error =
        ReplaceFileW(target.c_str(), g_replacement.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
            ? 0
            : GetLastError();
  }
  return g_read_file(file, buffer, size, read, overlapped);
}

// A POS that saves its settings with ReplaceFileW while they are read: the
// save goes through (ReplaceFileW opens the file it replaces for deletion),
// and the read gets the file as it was when it was opened.
TEST(SmallFileWin32Test, ASaveByReplaceFileWhileReadGoesThrough) {
  ScratchDir dir;
  dir.Write("LumSettings.txt", "<old/>");
  dir.Write("LumSettings.new", "<new/>");
  const std::string path = dir.Path("LumSettings.txt");
  ImportPatch patch("kernel32.dll", "ReadFile",
                    reinterpret_cast<void*>(&ReadFileWhileSaved));
  ASSERT_TRUE(patch.ok());
  g_read_file = reinterpret_cast<ReadFileFn>(patch.original());
  g_held = WideFromUtf8(path);
  g_replacement = WideFromUtf8(dir.Path("LumSettings.new"));
  g_replaced = false;
  g_replace_error = 0;
  std::string bytes;
  SmallFileProblem problem = SmallFileProblem::kNone;
  const Status s = ReadSmallFile(path, 16, &bytes, &problem);
  EXPECT_TRUE(g_replaced);
  EXPECT_EQ(g_replace_error, 0u);
  EXPECT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(bytes, "<old/>");
  EXPECT_EQ(ReadSmallFile(path, 16, &bytes, &problem).ok(), true);
  EXPECT_EQ(bytes, "<new/>");
}

}  // namespace
}  // namespace terazi
