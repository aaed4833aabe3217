// Saves a file over and over as a Windows program saves its settings: the
// whole text into a new file beside it, then ReplaceFileW puts the new file
// in its place, as a careful program does; or, with "delete-rename", the file
// is deleted and 50 ms later the new file is renamed into its place
// (MoveFileW), where it then stands for 150 ms. The text is the file's own
// when the saver starts. Runs until a file named STOPFILE appears (polled
// between saves), then prints "saves <n>" and one line "failed <error>
// <count>" for each error a save met, and ends with status 0 when no save
// failed.
//
// Usage: settings_saver.exe PATH STOPFILE [delete-rename]
#include <windows.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

bool ReadAll(const std::wstring& path, std::string* bytes) {
  const HANDLE h =
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  char buffer[65536];
  DWORD n = 0;
  bool ok = true;
  while ((ok = ReadFile(h, buffer, sizeof buffer, &n, nullptr) != 0) && n > 0) {
    bytes->append(buffer, n);
  }
  CloseHandle(h);
  return ok;
}

DWORD WriteNew(const std::wstring& path, const std::string& bytes) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD written = 0;
  const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()),
                            &written, nullptr);
  const DWORD err = ok ? 0 : GetLastError();
  CloseHandle(h);
  return err;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool delete_rename =
      argc == 4 && std::wstring(argv[3]) == L"delete-rename";
  if (argc != 3 && !delete_rename) {
    std::fprintf(stderr,
                 "usage: settings_saver.exe PATH STOPFILE [delete-rename]\n");
    return 2;
  }
  const std::wstring path = argv[1];
  const std::wstring stop = argv[2];
  const std::wstring fresh = path + L".new";
  std::string text;
  if (!ReadAll(path, &text)) {
    std::fprintf(stderr, "cannot read the file: %lu\n", GetLastError());
    return 2;
  }
  std::printf("saving\n");
  std::fflush(stdout);
  long saves = 0;
  std::map<DWORD, long> failures;
  while (GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES) {
    DWORD err = WriteNew(fresh, text);
    if (delete_rename) {
      if (err == 0 && !DeleteFileW(path.c_str())) err = GetLastError();
      if (err == 0) {
        Sleep(50);
        if (!MoveFileW(fresh.c_str(), path.c_str())) err = GetLastError();
      }
    } else if (err == 0 && !ReplaceFileW(path.c_str(), fresh.c_str(), nullptr,
                                         REPLACEFILE_IGNORE_MERGE_ERRORS,
                                         nullptr, nullptr)) {
      err = GetLastError();
    }
    if (err == 0) {
      ++saves;
    } else {
      ++failures[err];
    }
    Sleep(delete_rename ? 150 : 5);
  }
  std::printf("saves %ld\n", saves);
  for (const auto& f : failures) {
    std::printf("failed %lu %ld\n", f.first, f.second);
  }
  return failures.empty() ? 0 : 1;
}
