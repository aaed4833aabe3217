// The two output files put in place on Windows when ReplaceFileW fails as
// Microsoft documents it, and when another program holds a target as the
// run looks at it before the moves: the outcomes are given at the
// system-call boundary (this program's import table), so that the library's
// own Windows branch runs unchanged. Under Wine the library would take its
// plain move; GetProcAddress is given Windows' answer for Wine's marker.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "export/output_files.h"
#include "export/run_report.h"
#include "held_file.h"
#include "platform/file.h"
#include "platform/win32_error.h"
#include "testing/import_patch.h"
#include "texts/texts.h"
#include "wide_text.h"

namespace terazi {
namespace {

using ReplaceFileWFn = decltype(&ReplaceFileW);
using MoveFileExWFn = decltype(&MoveFileExW);
using DeleteFileWFn = decltype(&DeleteFileW);
using GetProcAddressFn = decltype(&GetProcAddress);
using CreateFileWFn = decltype(&CreateFileW);

// What ReplaceFileW does to the files before it reports its error (no
// backup name is given).
enum class Effect {
  kNone,            // both files keep their names (1175, 5, 32)
  kRemoveReplaced,  // 1176: the replaced file no longer exists
  kRenameReplaced,  // 1177: the replaced file exists under another name
};

struct Outcome {
  DWORD error;  // 0: the replacement succeeds
  Effect effect;
};

// The script of the injected outcomes, for the calls on one target.
struct Script {
  std::wstring target;
  std::vector<Outcome> replace;  // one per call, the last one for ever
  DWORD move_error = 0;  // MoveFileExW onto the target fails so, for ever
  // Opening the target for deletion alone (the look before the moves)
  // fails so, `open_failures` times (-1: for ever).
  DWORD open_error = 0;
  int open_failures = 0;
  int replace_calls = 0;
  int move_calls = 0;
  int open_calls = 0;
};

Script g_script;
ReplaceFileWFn g_replace_file = nullptr;
MoveFileExWFn g_move_file = nullptr;
GetProcAddressFn g_get_proc_address = nullptr;
CreateFileWFn g_create_file = nullptr;

// The name under which the system leaves the old file after 1177; Windows
// picks one of its own, which the program cannot know.
std::wstring StrayNameFor(const std::wstring& target) {
  return target.substr(0, target.find_last_of(L'\\') + 1) + L"~RF1177.TMP";
}

BOOL WINAPI FakeReplaceFileW(LPCWSTR replaced, LPCWSTR replacement,
                             LPCWSTR backup, DWORD flags, LPVOID exclude,
                             LPVOID reserved) {
  if (g_script.target != replaced) {
    return g_replace_file(replaced, replacement, backup, flags, exclude,
                          reserved);
  }
  const size_t n = static_cast<size_t>(g_script.replace_calls++);
  const Outcome o = g_script.replace[std::min(n, g_script.replace.size() - 1)];
  if (o.error == 0) {
    // Windows' success: the new file under the old name, in one step.
    return g_move_file(replacement, replaced,
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (o.effect == Effect::kRemoveReplaced) DeleteFileW(replaced);
  if (o.effect == Effect::kRenameReplaced) {
    g_move_file(replaced, StrayNameFor(replaced).c_str(), 0);
  }
  SetLastError(o.error);
  return FALSE;
}

BOOL WINAPI FakeMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (to != nullptr && g_script.target == to && g_script.move_error != 0) {
    ++g_script.move_calls;
    SetLastError(g_script.move_error);
    return FALSE;
  }
  return g_move_file(from, to, flags);
}

HANDLE WINAPI FakeCreateFileW(LPCWSTR path, DWORD access, DWORD share,
                              LPSECURITY_ATTRIBUTES security, DWORD disposition,
                              DWORD flags, HANDLE template_file) {
  if (g_script.target == path && access == DELETE) {
    ++g_script.open_calls;
    if (g_script.open_failures != 0) {
      if (g_script.open_failures > 0) --g_script.open_failures;
      SetLastError(g_script.open_error);
      return INVALID_HANDLE_VALUE;
    }
  }
  return g_create_file(path, access, share, security, disposition, flags,
                       template_file);
}

// Windows' ntdll has no wine_get_version.
FARPROC WINAPI FakeGetProcAddress(HMODULE module, LPCSTR name) {
  if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0 &&
      std::string(name) == "wine_get_version") {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return g_get_proc_address(module, name);
}

const char kOldScale[] = "old scale\r\n";
const char kOldPlu[] = "old plu\r\n";
const char kNewScale[] = "new scale\r\n";
const char kNewPlu[] = "new plu\r\n";

class OutputFilesWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    static int serial = 0;
    dir_ = std::wstring(temp) + L"terazi-outputs-" +
           std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++serial);
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr)) << GetLastError();
    scale_ = Utf8FromWide(dir_) + "\\TERAZI.txt";
    plu_ = Utf8FromWide(dir_) + "\\PLU LİSTE.txp";
  }

  void TearDown() override {
    for (const std::string& name : Names()) {
      DeleteFileW((dir_ + L"\\" + WideFromUtf8(name)).c_str());
    }
    RemoveDirectoryW(dir_.c_str());
  }

  // The names in the folder, sorted, "." and ".." left out.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    const HANDLE h = FindFirstFileW((dir_ + L"\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") names.push_back(Utf8FromWide(name));
    } while (FindNextFileW(h, &data));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string Contents(const std::string& name) const {
    std::string bytes;
    const Status s = ReadFileContents(Utf8FromWide(dir_) + "\\" + name, &bytes);
    return s.ok() ? bytes : "<" + s.message() + ">";
  }

  void Write(const std::string& path, const std::string& bytes) {
    const HANDLE h =
        CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
              nullptr);
    CloseHandle(h);
  }

  // Both files as the export writes them, the outcomes of `script` given
  // to the calls on the target named `injected` ("TERAZI.txt" or "PLU
  // LİSTE.txp"); returns the message's lines about the files.
  std::string Run(const std::string& injected, Script script) {
    for (const std::string& name : Names()) {
      DeleteFileW((dir_ + L"\\" + WideFromUtf8(name)).c_str());
    }
    Write(scale_, kOldScale);
    Write(plu_, kOldPlu);
    script.target = dir_ + L"\\" + WideFromUtf8(injected);
    g_script = script;
    ImportPatch replace("kernel32.dll", "ReplaceFileW",
                        reinterpret_cast<void*>(&FakeReplaceFileW));
    ImportPatch move("kernel32.dll", "MoveFileExW",
                     reinterpret_cast<void*>(&FakeMoveFileExW));
    ImportPatch proc("kernel32.dll", "GetProcAddress",
                     reinterpret_cast<void*>(&FakeGetProcAddress));
    ImportPatch create("kernel32.dll", "CreateFileW",
                       reinterpret_cast<void*>(&FakeCreateFileW));
    EXPECT_TRUE(replace.ok() && move.ok() && proc.ok() && create.ok());
    g_create_file = reinterpret_cast<CreateFileWFn>(create.original());
    g_replace_file = reinterpret_cast<ReplaceFileWFn>(replace.original());
    g_move_file = reinterpret_cast<MoveFileExWFn>(move.original());
    g_get_proc_address = reinterpret_cast<GetProcAddressFn>(proc.original());

    ExportFiles files(scale_.c_str(), plu_.c_str());
    EXPECT_EQ(OpenExportFiles(&files), OpenResult::kOpened);
    for (Output* output : {&files.scale_file(), &files.plu_list()}) {
      EXPECT_TRUE(output->file->writing()) << output->file->status().message();
      // CommitExportFiles adds the last line end.
      std::string text = output == &files.scale_file() ? kNewScale : kNewPlu;
      text.resize(text.size() - 2);
      EXPECT_TRUE(output->file->Append(text).ok());
    }
    CommitExportFiles(&files);
    return OutputsReport(files);
  }

  std::wstring dir_;
  std::string scale_;
  std::string plu_;
};

// Why a file failed, as the message shows it: a hold and an access denied
// in the program's words, else the system's own words with its number in
// Turkish.
std::string Reason(DWORD err) {
  if (err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) {
    return kReasonHeld;
  }
  if (err == ERROR_ACCESS_DENIED) return kReasonAccessDenied;
  const std::string words = Win32ErrorText(err);
  const std::string number = std::to_string(err);
  if (words.empty()) return "Sistem: hata " + number;
  return "Sistem: " + words + " (hata " + number + ")";
}

TEST_F(OutputFilesWin32Test, EachDocumentedOutcomeLeavesBothFilesWhole) {
  const Outcome ok{0, Effect::kNone};
  const struct {
    const char* what;
    std::vector<Outcome> replace;
    DWORD move_error;
    bool new_in_place;    // the injected target holds the new bytes
    bool old_left_stray;  // the old bytes stand under the system's name
    bool new_left;        // the new bytes stand at the temporary name
    int replace_calls;
    DWORD reported;  // 0: no message
  } cases[] = {
      // Both names kept: made again, then it succeeds.
      {"1175 once", {{1175, Effect::kNone}, ok}, 0, true, false, false, 2, 0},
      {"5 once", {{5, Effect::kNone}, ok}, 0, true, false, false, 2, 0},
      {"32 once", {{32, Effect::kNone}, ok}, 0, true, false, false, 2, 0},
      // Half done: the new file is put in place by name.
      {"1176", {{1176, Effect::kRemoveReplaced}}, 0, true, false, false, 1, 0},
      {"1177", {{1177, Effect::kRenameReplaced}}, 0, true, true, false, 1, 0},
      // For ever: the old file stays, the new one goes.
      {"5 for ever", {{5, Effect::kNone}}, 0, false, false, false, -1, 5},
      {"32 for ever", {{32, Effect::kNone}}, 0, false, false, false, -1, 32},
      // Half done, and the name cannot be given: the new file is kept.
      {"1176, then its name held",
       {{1176, Effect::kRemoveReplaced}},
       32,
       false,
       false,
       true,
       1,
       32},
      {"1177, then its name held",
       {{1177, Effect::kRenameReplaced}},
       5,
       false,
       true,
       true,
       1,
       5},
  };
  // What a run without a wait costs here, many times more on an emulated
  // CPU: the ceiling of a run that waits grows with it.
  Script plain;
  plain.replace.push_back({0, Effect::kNone});
  const auto plain_start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run("TERAZI.txt", plain), "");
  const double plain_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                    plain_start)
          .count();
  const double wait_seconds = kHeldFileWaitMs / 1000.0;
  const double ceiling = 2 * (wait_seconds + plain_seconds) + 2.0;
  std::printf(
      "a run without a wait: %.2f s; a run that waits: at most %.2f s\n",
      plain_seconds, ceiling);
  for (const std::string injected : {"TERAZI.txt", "PLU LİSTE.txp"}) {
    const bool scale = injected == "TERAZI.txt";
    const std::string other = scale ? "PLU LİSTE.txp" : "TERAZI.txt";
    const std::string injected_path = scale ? scale_ : plu_;
    const std::string other_path = scale ? plu_ : scale_;
    const std::string new_bytes = scale ? kNewScale : kNewPlu;
    const std::string old_bytes = scale ? kOldScale : kOldPlu;
    for (const auto& c : cases) {
      SCOPED_TRACE(injected + ": " + c.what);
      Script script;
      script.replace = c.replace;
      script.move_error = c.move_error;
      const auto start = std::chrono::steady_clock::now();
      const std::string message = Run(injected, script);
      const double seconds = std::chrono::duration<double>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
      std::printf("%s, %s: %.2f s, %d ReplaceFileW calls, message: %s\n",
                  injected.c_str(), c.what, seconds, g_script.replace_calls,
                  message.c_str());

      // The scale file is moved first: when its move fails the PLU list is
      // kept back, old; a failed move of the PLU list finds the scale file
      // replaced. The pair's message tells each.
      const bool other_kept_back = scale && c.reported != 0;
      if (other_kept_back) {
        EXPECT_EQ(Contents(other), kOldPlu);
      } else {
        EXPECT_EQ(Contents(other), scale ? kNewPlu : kNewScale);
      }
      std::vector<std::string> names = {other};
      if (c.new_in_place) {
        EXPECT_EQ(Contents(injected), new_bytes);
        names.push_back(injected);
      }
      if (c.old_left_stray) {
        EXPECT_EQ(Contents("~RF1177.TMP"), old_bytes);
        names.push_back("~RF1177.TMP");
      }
      if (c.new_left) {
        EXPECT_EQ(Contents(injected + ".terazi-aktar.tmp"), new_bytes);
        names.push_back(injected + ".terazi-aktar.tmp");
      }
      if (!c.new_in_place && !c.new_left && !c.old_left_stray) {
        EXPECT_EQ(Contents(injected), old_bytes);
        names.push_back(injected);
      }
      std::sort(names.begin(), names.end());
      EXPECT_EQ(Names(), names);

      if (c.replace_calls >= 0) {
        EXPECT_EQ(g_script.replace_calls, c.replace_calls);
      } else {
        // Made again for about 2 s, then it fails.
        EXPECT_GT(g_script.replace_calls, 5);
        EXPECT_GE(seconds, wait_seconds - 0.1);
        EXPECT_LT(seconds, ceiling);
      }
      if (c.reported == 0) {
        EXPECT_EQ(message, "");
        continue;
      }
      std::string failed = "Terazi dosyası yazılamadı: " + injected_path +
                           ": " + Reason(c.reported);
      if (c.new_left) {
        failed += ". Yeni dosya " + injected_path +
                  ".terazi-aktar.tmp adıyla duruyor; eski dosya yerinde "
                  "değil.";
      }
      if (other_kept_back) {
        // Neither target touched, unless the system took the old file away.
        EXPECT_EQ(message,
                  (c.new_left ? "" : "Terazi dosyaları değiştirilmedi.\n") +
                      failed + "\nTerazi dosyası değiştirilmedi: " +
                      other_path + ": diğer dosya yazılamadı");
        continue;
      }
      const std::string written = "Terazi dosyası yazıldı: " + other_path;
      EXPECT_EQ(message, written + "\n" + failed +
                             "\nTERAZI.txt ile PLU LİSTE.txp artık birbirini "
                             "tutmuyor: sorunu giderip aktarımı yeniden "
                             "çalıştırın.");
    }
  }
}

// A target that another program holds as the run looks at it, just before
// the moves (opened for deletion, as the move opens it): a short hold is
// waited out, one through the wait (about 2 s) leaves both files as they
// were, told as such, with nothing moved.
TEST_F(OutputFilesWin32Test, ATargetHeldBeforeTheMovesLeavesBothFiles) {
  const struct {
    const char* what;
    DWORD error;
    int failures;  // -1: for ever
    bool replaced;
  } cases[] = {
      {"32 for a moment", ERROR_SHARING_VIOLATION, 3, true},
      {"33 for a moment", ERROR_LOCK_VIOLATION, 2, true},
      {"32 through the wait", ERROR_SHARING_VIOLATION, -1, false},
      {"33 through the wait", ERROR_LOCK_VIOLATION, -1, false},
      {"5 through the wait", ERROR_ACCESS_DENIED, -1, false},
      // Gone meanwhile: the move makes it.
      {"2", ERROR_FILE_NOT_FOUND, -1, true},
  };
  for (const std::string held : {"TERAZI.txt", "PLU LİSTE.txp"}) {
    const bool scale = held == "TERAZI.txt";
    const std::string held_path = scale ? scale_ : plu_;
    const std::string other_path = scale ? plu_ : scale_;
    for (const auto& c : cases) {
      SCOPED_TRACE(held + ": " + c.what);
      Script script;
      script.replace.assign(1, Outcome{0, Effect::kNone});
      script.open_error = c.error;
      script.open_failures = c.failures;
      const std::string message = Run(held, script);
      std::printf("%s held, %s: %d opens, %d ReplaceFileW calls, message: %s\n",
                  held.c_str(), c.what, g_script.open_calls,
                  g_script.replace_calls, message.c_str());
      if (c.failures > 0) {
        EXPECT_EQ(g_script.open_calls, c.failures + 1);
      } else if (c.error != ERROR_FILE_NOT_FOUND) {
        EXPECT_GT(g_script.open_calls, 5) << "waited";
      }
      EXPECT_EQ(Names(),
                (std::vector<std::string>{"PLU LİSTE.txp", "TERAZI.txt"}));
      if (c.replaced) {
        EXPECT_EQ(message, "");
        EXPECT_EQ(Contents("TERAZI.txt"), kNewScale);
        EXPECT_EQ(Contents("PLU LİSTE.txp"), kNewPlu);
        continue;
      }
      EXPECT_EQ(g_script.replace_calls, 0) << "nothing moved";
      EXPECT_EQ(Contents("TERAZI.txt"), kOldScale);
      EXPECT_EQ(Contents("PLU LİSTE.txp"), kOldPlu);
      const std::string failed =
          "Terazi dosyası yazılamadı: " + held_path + ": " + Reason(c.error);
      const std::string kept_back =
          "Terazi dosyası değiştirilmedi: " + other_path +
          ": diğer dosya yazılamadı";
      EXPECT_EQ(message, "Terazi dosyaları değiştirilmedi.\n" +
                             (scale ? failed + "\n" + kept_back
                                    : kept_back + "\n" + failed));
    }
  }
}

}  // namespace
}  // namespace terazi
