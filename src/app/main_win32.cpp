// The Windows program: a GUI process without a window of its own. Its only
// user interface is the message box of the export run.
#include <windows.h>

#include <cstdlib>

#include "app/program.h"
#include "texts/texts.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                    PWSTR /*command_line*/, int /*show*/) {
  // Arguments are counted as the C runtime splits the command line, so an
  // empty quoted argument ("") counts as on Linux.
  return terazi::RunProgram(__argc - 1, terazi::kUsageMessage);
}
