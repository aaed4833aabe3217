#include <clocale>

#include "app/program.h"
#include "texts/texts.h"

int main(int argc, char** /*argv*/) {
  // unixODBC hands wide text to an 8-bit driver (SQLite3) in the encoding of
  // LC_CTYPE; UTF-8 is what that driver reads, whatever the user's locale.
  // Only LC_CTYPE changes: numbers keep the C locale's format.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  return terazi::RunProgram(argc - 1, terazi::kPosixUsageMessage);
}
