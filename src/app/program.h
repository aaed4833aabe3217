// The program around the export run, the same on every system: the entry
// points (main_posix.cpp, main_win32.cpp) only adapt the system's start to it.
#ifndef TERAZI_APP_PROGRAM_H_
#define TERAZI_APP_PROGRAM_H_

namespace terazi {

// Runs the program started with `argument_count` arguments (the program name
// not counted) and returns its exit status. Any argument gets `usage` (shown
// through ShowUsage) and status 2, and nothing else happens; otherwise the
// export run's status. An exception that escapes the run is shown as
// "Beklenmeyen hata" (with its text when it has one) and gives status 1.
int RunProgram(int argument_count, const char* usage);

}  // namespace terazi

#endif  // TERAZI_APP_PROGRAM_H_
