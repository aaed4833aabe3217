// Starts a program on a window station that no user sees, as Task Scheduler
// does for a task that runs "whether the user is logged on or not": a new
// station (without WSF_VISIBLE) and a desktop on it. Waits at most 60 s for
// the program and ends with its exit status; 99 when the station cannot be
// made, the program not started or it has not ended in time.
//
// Usage: hidden_station.exe PROGRAM
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hidden_station.exe PROGRAM\n");
    return 99;
  }
  const HWINSTA own = GetProcessWindowStation();
  const HWINSTA station =
      CreateWindowStationW(L"terazi-hidden", 0, WINSTA_ALL_ACCESS, nullptr);
  if (station == nullptr || !SetProcessWindowStation(station)) {
    std::fprintf(stderr, "no window station: error %lu\n", GetLastError());
    return 99;
  }
  // A desktop is made on the process's window station.
  const HDESK desktop =
      CreateDesktopW(L"Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  SetProcessWindowStation(own);
  if (desktop == nullptr) {
    std::fprintf(stderr, "no desktop: error %lu\n", GetLastError());
    return 99;
  }
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
  wchar_t desktop_name[] = L"terazi-hidden\\Default";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.lpDesktop = desktop_name;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    std::fprintf(stderr, "not started: error %lu\n", GetLastError());
    return 99;
  }
  CloseHandle(process.hThread);
  DWORD status = 99;
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "the program did not end within 60 s\n");
    TerminateProcess(process.hProcess, 99);
  } else {
    GetExitCodeProcess(process.hProcess, &status);
  }
  CloseHandle(process.hProcess);
  CloseDesktop(desktop);
  CloseWindowStation(station);
  return static_cast<int>(status);
}
