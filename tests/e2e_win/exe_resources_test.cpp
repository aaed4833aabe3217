// Reads back what a built terazi-aktar.exe carries for Windows, through
// Windows' own calls: the manifest as an activation context reads it (DPI
// awareness, execution level, architecture), and the application icon at
// each size the shell asks for. The .exe is loaded as data, never run, so a
// 32-bit .exe is read by this 64-bit program as well.
//
// Usage: terazi_exe_tests --exe PATH [--machine amd64|x86] [gtest arguments]
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pugixml.hpp"
#include "wide_text.h"

namespace terazi {
namespace {

std::string g_exe;
std::string g_machine;  // "amd64" or "x86" when the caller names it

// Resource types and names by number (the wide forms of RT_MANIFEST,
// RT_GROUP_ICON, RT_ICON and CREATEPROCESS_MANIFEST_RESOURCE_ID).
const wchar_t* const kManifestType = MAKEINTRESOURCEW(24);
const wchar_t* const kGroupIconType = MAKEINTRESOURCEW(14);
const wchar_t* const kIconType = MAKEINTRESOURCEW(3);
const wchar_t* const kProcessManifest = MAKEINTRESOURCEW(1);

// The bytes of the file at `path`; empty when it cannot be read.
std::vector<unsigned char> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

// The machine field of the PE file header: IMAGE_FILE_MACHINE_AMD64 or
// IMAGE_FILE_MACHINE_I386 for the builds of this project; 0 when the file
// is no PE image.
uint16_t PeMachine(const std::vector<unsigned char>& image) {
  if (image.size() < 0x40 || image[0] != 'M' || image[1] != 'Z') return 0;
  uint32_t pe = 0;
  std::memcpy(&pe, &image[0x3C], 4);
  if (pe > image.size() - 6 || std::memcmp(&image[pe], "PE\0\0", 4) != 0) {
    return 0;
  }
  uint16_t machine = 0;
  std::memcpy(&machine, &image[pe + 4], 2);
  return machine;
}

// The .exe loaded as data: its resources, none of its code.
class ExeResources : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(g_exe.empty()) << "no --exe PATH given";
    module_ = LoadLibraryExW(
        WideFromUtf8(g_exe).c_str(), nullptr,
        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << g_exe << ": error " << GetLastError();
  }
  void TearDown() override {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // The bytes of one resource, empty when there is none.
  std::string Resource(const wchar_t* type, const wchar_t* name) const {
    const HRSRC found = FindResourceW(module_, name, type);
    if (found == nullptr) return std::string();
    const HGLOBAL loaded = LoadResource(module_, found);
    const void* data = LockResource(loaded);
    if (data == nullptr) return std::string();
    return std::string(static_cast<const char*>(data),
                       SizeofResource(module_, found));
  }

  HMODULE module_ = nullptr;
};

TEST_F(ExeResources, ManifestNamesTheArchitectureOfTheExe) {
  const uint16_t machine = PeMachine(ReadWhole(g_exe));
  ASSERT_TRUE(machine == IMAGE_FILE_MACHINE_AMD64 ||
              machine == IMAGE_FILE_MACHINE_I386)
      << g_exe << ": machine " << machine;
  const char* arch = machine == IMAGE_FILE_MACHINE_AMD64 ? "amd64" : "x86";
  if (!g_machine.empty()) {
    EXPECT_EQ(arch, g_machine) << g_exe;
  }
  const std::string manifest = Resource(kManifestType, kProcessManifest);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(manifest.data(), manifest.size())) << manifest;
  const pugi::xml_node identity =
      doc.child("assembly").child("assemblyIdentity");
  EXPECT_STREQ(identity.attribute("processorArchitecture").value(), arch)
      << manifest;
  EXPECT_EQ(std::string(identity.attribute("version").value()),
            std::string(TERAZI_PROJECT_VERSION) + ".0");
}

// DPI awareness as Windows reads it from the manifest when it starts the
// program: an activation context made from the .exe's manifest resource.
TEST_F(ExeResources, ManifestDeclaresPerMonitorV2WithTheOlderFallback) {
  const std::wstring path = WideFromUtf8(g_exe);
  ACTCTXW request = {};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = path.c_str();
  request.lpResourceName = kProcessManifest;
  const HANDLE context = CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << "error " << GetLastError();

  using QuerySettings =
      BOOL(WINAPI*)(DWORD, HANDLE, PCWSTR, PCWSTR, PWSTR, SIZE_T, SIZE_T*);
  const auto query =
      reinterpret_cast<QuerySettings>(reinterpret_cast<void*>(GetProcAddress(
          GetModuleHandleW(L"kernel32.dll"), "QueryActCtxSettingsW")));
  ASSERT_NE(query, nullptr);
  const auto setting = [&](const wchar_t* space, const wchar_t* name) {
    wchar_t value[128] = {0};
    SIZE_T written = 0;
    if (!query(0, context, space, name, value, 128, &written)) {
      return "(none: error " + std::to_string(GetLastError()) + ")";
    }
    return Utf8FromWide(value);
  };
  // Windows 10 1607 and later take the first value they know.
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                    L"dpiAwareness"),
            "PerMonitorV2, PerMonitor");
  // Windows 7 and 8 read only this one.
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings",
                    L"dpiAware"),
            "true/pm");
  ReleaseActCtx(context);

  const std::string manifest = Resource(kManifestType, kProcessManifest);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(manifest.data(), manifest.size())) << manifest;
  EXPECT_STREQ(doc.child("assembly")
                   .child("trustInfo")
                   .child("security")
                   .child("requestedPrivileges")
                   .child("requestedExecutionLevel")
                   .attribute("level")
                   .value(),
               "asInvoker");
}

// The shell picks an image from the icon group for each size it shows:
// 16 (title bar, small icons), 32 and 48 (desktop, Explorer), 256 (large
// icons). Each is there in its own size and 32-bit colour, not scaled from
// another.
TEST_F(ExeResources, IconHasEachSizeTheShellShows) {
  std::string group = Resource(kGroupIconType, MAKEINTRESOURCEW(1));
  ASSERT_GE(group.size(), 6u);
  uint16_t count = 0;
  std::memcpy(&count, &group[4], 2);
  ASSERT_EQ(count, 4);
  ASSERT_GE(group.size(), 6u + 14u * count);
  // Each entry of the group: width, height, colours, reserved, planes, bits
  // per pixel, bytes, id.
  for (int i = 0; i < count; ++i) {
    uint16_t bits = 0;
    std::memcpy(&bits, &group[6 + 14 * i + 6], 2);
    EXPECT_EQ(bits, 32) << "entry " << i;
  }
  for (int size : {16, 32, 48, 256}) {
    SCOPED_TRACE("icon size " + std::to_string(size));
    const int id = LookupIconIdFromDirectoryEx(
        reinterpret_cast<PBYTE>(&group[0]), TRUE, size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(id, 0);
    std::string image = Resource(kIconType, MAKEINTRESOURCEW(id));
    ASSERT_FALSE(image.empty());
    const HICON icon = CreateIconFromResourceEx(
        reinterpret_cast<PBYTE>(&image[0]), static_cast<DWORD>(image.size()),
        TRUE, 0x00030000, size, size, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr) << "error " << GetLastError();
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap = {};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmHeight, size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

}  // namespace
}  // namespace terazi

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--exe") terazi::g_exe = argv[i + 1];
    if (std::string(argv[i]) == "--machine") terazi::g_machine = argv[i + 1];
  }
  return RUN_ALL_TESTS();
}
