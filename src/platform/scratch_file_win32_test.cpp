// Where Windows' scratch file stands: in the user's temporary folder
// (GetTempPathW: %TMP%, then %TEMP%), never the drive's root, and gone once
// closed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/scratch_file.h"
#include "testing/test_files.h"
#include "wide_text.h"

namespace terazi {
namespace {

// %TMP% set to `folder` for the duration of a test.
class TmpAs {
 public:
  explicit TmpAs(const std::string& folder) {
    wchar_t old[MAX_PATH + 1];
    const DWORD n = GetEnvironmentVariableW(L"TMP", old, MAX_PATH + 1);
    had_ = n > 0 && n <= MAX_PATH;
    if (had_) old_ = old;
    SetEnvironmentVariableW(L"TMP", WideFromUtf8(folder + "\\").c_str());
  }
  ~TmpAs() { SetEnvironmentVariableW(L"TMP", had_ ? old_.c_str() : nullptr); }

 private:
  bool had_ = false;
  std::wstring old_;
};

TEST(ScratchFileWin32Test, InTheTemporaryFolderAndGoneWhenClosed) {
  ScratchDir dir;
  TmpAs tmp(dir.path());
  {
    ScratchFile file;
    ASSERT_TRUE(file.Open().ok()) << file.status().message();
    file.Append(std::string(100 * 1024, 'x'));
    std::string read;
    ASSERT_TRUE(file.ReadAll([&](std::string_view piece) {
                      read.append(piece);
                      return Status();
                    })
                    .ok());
    EXPECT_EQ(read.size(), 100u * 1024);
    EXPECT_EQ(dir.EntryCount(), 1) << "made where %TMP% says";
  }
  EXPECT_EQ(dir.EntryCount(), 0) << "deleted when closed";
}

TEST(ScratchFileWin32Test, MissingTemporaryFolderFailsOpen) {
  ScratchDir dir;
  TmpAs tmp(dir.Path("yok"));
  ScratchFile file;
  EXPECT_FALSE(file.Open().ok());
  EXPECT_FALSE(file.ReadAll([](std::string_view) { return Status(); }).ok());
}

}  // namespace
}  // namespace terazi
