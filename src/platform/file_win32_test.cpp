/*
 * Checks the Windows file layer against real files in a fresh temporary folder for each test.
 * Paths go through the UTF-8 interface, Turkish names included. After each replacement, the
 * folder's listing shows that only the target remains, whatever the outcome: success, a missing
 * folder, a read-only target, a leftover temporary file, or a target held open by another handle.
 * The fixture reads files back through ReadFileContents, so reading is exercised alongside
 * writing.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/output_folder.h"
#include "wide_text.h"

namespace terazi {
namespace {

// A fresh folder under the user's temporary folder, removed with all it
// holds after each test.
class FileWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    ASSERT_NE(GetTempPathW(MAX_PATH + 1, temp), 0u);
    // The process id and a per-process count keep folder names distinct between the tests of one
    // run and between runs side by side. GetTempPathW's result ends in a backslash, so the name is
    // appended directly.
    static int serial = 0;
    dir_ = std::wstring(temp) + L"terazi-file-" +
           std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++serial);
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr)) << GetLastError();
  }

  void TearDown() override {
    for (const std::wstring& name : Names()) {
      const std::wstring path = dir_ + L"\\" + name;
      // DeleteFileW refuses a read-only file, and the read-only test leaves one, so attributes are
      // cleared first.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
    RemoveDirectoryW(dir_.c_str());
  }

  // The names in the folder, "." and ".." left out.
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    const HANDLE h = FindFirstFileW((dir_ + L"\\*").c_str(), &data);
    // A folder that cannot be listed yields no names, just as an empty one does.
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return names;
  }

  std::string PathOf(const std::string& name) const {
    // The tested functions take UTF-8 paths, so the wide folder name is converted back.
    return Utf8FromWide(dir_) + "\\" + name;
  }

  std::string Contents(const std::string& path) const {
    std::string bytes;
    // A failed read counts as a test failure. The comparison then sees whatever was read, which is
    // empty if the open failed.
    const Status s = ReadFileContents(path, &bytes);
    EXPECT_TRUE(s.ok()) << s.message();
    return bytes;
  }

  std::wstring dir_;
};

TEST_F(FileWin32Test, NativePathIsTheWindowsPathItself) {
  EXPECT_EQ(NativePath("C:\\aktar\\TERAZI.txt"), "C:\\aktar\\TERAZI.txt");
  EXPECT_EQ(NativePath("C:\\aktar\\PLU LİSTE.txp"), "C:\\aktar\\PLU LİSTE.txp");
}

TEST_F(FileWin32Test, CreatesAndReplacesWholeLeavingNoTemporaryFile) {
  // A Turkish file name goes through the wide calls unchanged.
  const std::string path = PathOf("PLU LİSTE.txp");
  // 100000 bytes exceed one 65536-byte read, so reading back takes ReadFile calls of 65536 and
  // 34464 bytes before the one that returns zero.
  const std::string first(100000, 'x');
  Status s = ReplaceFileContents(path, first);
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(Contents(path), first);

  // The length of eight is given explicitly, so the string keeps its non-ASCII bytes and line ends
  // exactly.
  const std::string second("1\t\xC7\xDD\x80\r\n\r\n", 8);
  s = ReplaceFileContents(path, second);
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(Contents(path), second);
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"PLU LİSTE.txp"});

  ASSERT_TRUE(ReplaceFileContents(path, "").ok());
  EXPECT_EQ(Contents(path), "");
}

TEST_F(FileWin32Test, MissingFolderIsNeitherCreatedNorWritten) {
  const std::string path = PathOf("aktar") + "\\TERAZI.txt";
  const Status s = ReplaceFileContents(path, "data\r\n");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code(), ERROR_PATH_NOT_FOUND) << s.message();
  // Only the reason: the caller names the file.
  EXPECT_EQ(s.message().find("TERAZI"), std::string::npos) << s.message();
  EXPECT_FALSE(s.description().empty());
  EXPECT_TRUE(Names().empty());
}

TEST_F(FileWin32Test, ReadOnlyTargetKeepsItsContents) {
  const std::string path = PathOf("TERAZI.txt");
  ASSERT_TRUE(ReplaceFileContents(path, "old\r\n").ok());
  ASSERT_TRUE(
      SetFileAttributesW(WideFromUtf8(path).c_str(), FILE_ATTRIBUTE_READONLY));
  const Status s = ReplaceFileContents(path, "new\r\n");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code(), ERROR_ACCESS_DENIED) << s.message();
  EXPECT_EQ(Contents(path), "old\r\n");
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"TERAZI.txt"});
}

TEST_F(FileWin32Test, AttributesOfTheOldFileAreKept) {
  // A move would give the target the new file's attributes; the
  // replacement keeps those the user set.
  const std::string path = PathOf("TERAZI.txt");
  const std::wstring wide = WideFromUtf8(path);
  ASSERT_TRUE(ReplaceFileContents(path, "old\r\n").ok());
  const DWORD set = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), set));
  ASSERT_EQ(GetFileAttributesW(wide.c_str()) & set, set);
  const Status s = ReplaceFileContents(path, "new\r\n");
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(Contents(path), "new\r\n");
  // The archive bit was set too but is not checked afterwards.
  EXPECT_EQ(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN,
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"TERAZI.txt"});
}

TEST_F(FileWin32Test, LeftoverOfAnEndedRunIsRemovedAndANewFileMade) {
  // The name every run uses, beside the target; what an ended run left
  // there goes.
  const std::string path = PathOf("PLU LİSTE.txp");
  EXPECT_EQ(TemporaryPathFor(path), path + ".terazi-aktar.tmp");
  ASSERT_TRUE(ReplaceFileContents(path, "old\r\n").ok());
  // The leftover is made with ReplaceFileContents itself, which leaves exactly one file at the
  // temporary name.
  ASSERT_TRUE(ReplaceFileContents(TemporaryPathFor(path), "leftover").ok());
  ASSERT_TRUE(ReplaceFileContents(path, "new\r\n").ok());
  EXPECT_EQ(Contents(path), "new\r\n");
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"PLU LİSTE.txp"});
}

TEST_F(FileWin32Test, TargetHeldOpenByAnotherProgramKeepsItsContents) {
  const std::string path = PathOf("TERAZI.txt");
  ASSERT_TRUE(ReplaceFileContents(path, "old\r\n").ok());
  // As the scale program holds a file it reads: sharing without delete.
  const HANDLE h = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const Status s = ReplaceFileContents(path, "new\r\n");
  // The handle is closed before the checks so that Contents and TearDown find the file free.
  CloseHandle(h);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(Contents(path), "old\r\n");
  EXPECT_EQ(Names(), std::vector<std::wstring>{L"TERAZI.txt"});
}

TEST_F(FileWin32Test, ReadingAMissingFileFails) {
  // The "stale" contents must be cleared even though the open fails.
  std::string bytes = "stale";
  const Status s = ReadFileContents(PathOf("missing.txt"), &bytes);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.code(), ERROR_FILE_NOT_FOUND) << s.message();
  EXPECT_EQ(bytes, "");
}

}  // namespace
}  // namespace terazi
