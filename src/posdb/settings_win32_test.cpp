// The words of a settings file that Windows refuses to open, each refusal
// given at the system-call boundary (this program's import table): another
// program holding it through the wait and an access denied read as what to
// mend, like a file of the export; any other refusal in the system's words.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32_error.h"
#include "posdb/settings.h"
#include "testing/import_patch.h"
#include "testing/test_files.h"
#include "wide_text.h"

namespace terazi {
namespace {

using CreateFileWFn = decltype(&CreateFileW);

CreateFileWFn g_create_file = nullptr;
std::wstring g_refused;  // the path whose opening fails, for ever
DWORD g_error = 0;       // with this error

HANDLE WINAPI RefusingCreateFileW(LPCWSTR path, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security,
                                  DWORD disposition, DWORD flags,
                                  HANDLE template_file) {
  if (g_refused == path) {
    SetLastError(g_error);
    return INVALID_HANDLE_VALUE;
  }
  return g_create_file(path, access, share, security, disposition, flags,
                       template_file);
}

TEST(SettingsWin32Test, AnUnreadableFileNamesWhatToMend) {
  ScratchDir dir;
  dir.Write("LumSettings.txt",
            "<?xml version=\"1.0\"?><S><ConnectionString>Server=x"
            "</ConnectionString></S>");
  const std::string path = dir.Path("LumSettings.txt");
  const std::string local =
      "Ayar dosyası C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt: "
      "okunamadı (";
  const struct {
    DWORD error;
    std::string detail;
  } cases[] = {
      {ERROR_SHARING_VIOLATION, "başka bir program dosyayı açık tutuyor"},
      {ERROR_LOCK_VIOLATION, "başka bir program dosyayı açık tutuyor"},
      {ERROR_ACCESS_DENIED,
       "erişim engellendi: kullanıcının bu dosyada izni yok ya da dosya "
       "siliniyor"},
      {ERROR_INVALID_PARAMETER,
       "Sistem: " + Win32ErrorText(ERROR_INVALID_PARAMETER)},
  };
  for (const auto& c : cases) {
    ImportPatch patch("kernel32.dll", "CreateFileW",
                      reinterpret_cast<void*>(&RefusingCreateFileW));
    ASSERT_TRUE(patch.ok());
    g_create_file = reinterpret_cast<CreateFileWFn>(patch.original());
    g_refused = WideFromUtf8(path);
    g_error = c.error;
    const PosSettings settings = ReadPosSettings(path);
    EXPECT_EQ(settings.problem, SettingsProblem::kUnreadable) << c.error;
    EXPECT_EQ(settings.detail, c.detail) << "error " << c.error;
    EXPECT_EQ(SettingsWarning(settings),
              local + c.detail + "). Yerel veritabanı kullanıldı.")
        << "error " << c.error;
  }
}

}  // namespace
}  // namespace terazi
