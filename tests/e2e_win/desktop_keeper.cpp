// Keeps Wine's desktop in use while the Windows tests run. When the last
// program on a desktop ends, Wine's server closes the desktop a second
// later and its window goes away; a program that starts in that moment
// finds the old desktop still there, and its message box then cannot be
// created: MessageBoxW returns at once and nobody sees the box. One test
// ending and the next starting hit that moment now and then. This program
// holds a hidden window on the desktop from before the first test to the
// end of the run, so the desktop is never left without a user.
//
// Usage: desktop_keeper.exe, started in the background; it prints "ready"
// once its window exists and then waits until its prefix's Wine server ends
// it. Exit status 1 when the window cannot be created.
#include <windows.h>

#include <cstdio>

int main() {
  // Never shown: no test may see it, and it never takes the keyboard.
  const HWND window = CreateWindowExW(
      0, L"STATIC", L"terazi-aktar tests: desktop keeper", WS_OVERLAPPED, 0, 0,
      1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) {
    std::printf("no window (error %lu)\n", GetLastError());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
