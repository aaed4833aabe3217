// Holds a file open as another program does for a moment (a virus scanner,
// the search indexer, the POS program saving its settings): opens it with
// no sharing at all (with --share-all: sharing reading, writing and
// deletion, as a program that only keeps a file open does) and prints
// "held" once it has it. When a condition is given it is waited for (polled
// every 5 ms, at most 60 s) while the file is held, so that the hold spans a
// known step of the program under test; then the file is kept for the
// milliseconds given, closed, and the holder ends.
//
// Usage: file_holder.exe [--share-all] PATH MILLISECONDS [CONDITION]
//   CONDITION: appears:PATH   until something stands at PATH
//              changed:PATH   until the file at PATH differs in size or time
//                             of writing from when the holder began
//              process:NAME   until a process of that .exe name runs
// Exit status 1 when the file cannot be opened or the condition never came.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ProcessRuns(const std::wstring& name) {
  const HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry;
  entry.dwSize = sizeof entry;
  bool found = false;
  for (BOOL more = Process32FirstW(snap, &entry); more && !found;
       more = Process32NextW(snap, &entry)) {
    found = _wcsicmp(entry.szExeFile, name.c_str()) == 0;
  }
  CloseHandle(snap);
  return found;
}

// Size and time of writing, as one text; "" when nothing stands there.
std::string Stamp(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    return "";
  }
  return std::to_string(data.nFileSizeLow) + "/" +
         std::to_string(data.ftLastWriteTime.dwLowDateTime) + "/" +
         std::to_string(data.ftLastWriteTime.dwHighDateTime);
}

class Condition {
 public:
  explicit Condition(const std::wstring& text) {
    const size_t colon = text.find(L':');
    kind_ = text.substr(0, colon);
    what_ = text.substr(colon + 1);
    if (kind_ == L"changed") first_ = Stamp(what_);
  }
  bool Came() const {
    if (kind_ == L"appears") return Exists(what_);
    if (kind_ == L"changed") return Stamp(what_) != first_;
    return ProcessRuns(what_);
  }

 private:
  std::wstring kind_;
  std::wstring what_;
  std::string first_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  DWORD share = 0;
  if (argc > 1 && std::wcscmp(argv[1], L"--share-all") == 0) {
    share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    --argc;
    ++argv;
  }
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr,
                 "usage: file_holder.exe [--share-all] PATH MILLISECONDS "
                 "[CONDITION]\n");
    return 2;
  }
  const DWORD ms = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  const HANDLE h = CreateFileW(argv[1], GENERIC_READ, share, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "cannot open: error %lu\n", GetLastError());
    return 1;
  }
  const Condition condition(argc == 4 ? argv[3] : L"appears:");
  std::printf("held\n");
  std::fflush(stdout);
  int status = 0;
  if (argc == 4) {
    const DWORD start = GetTickCount();
    while (!condition.Came()) {
      if (GetTickCount() - start > 60000) {
        std::fprintf(stderr, "the condition never came\n");
        status = 1;
        break;
      }
      Sleep(5);
    }
  }
  Sleep(ms);
  CloseHandle(h);
  return status;
}
