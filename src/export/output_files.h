// The export's two output files: written while the rows are walked, put in
// place together, and what became of each told in Turkish.
#ifndef TERAZI_EXPORT_OUTPUT_FILES_H_
#define TERAZI_EXPORT_OUTPUT_FILES_H_

#include <string>

#include "platform/file.h"
#include "platform/status.h"

namespace terazi {

// One output file: the replacement that receives its bytes as the rows are
// walked, and the first failure of its writing. The two outputs stand for
// txtMain and txtMain2: their lines go straight to the new files, one ANSI
// byte per character, so that memory does not grow with the rows.
struct Output {
  explicit Output(const char* path) : windows_path(path) {}

  const char* windows_path;  // as the user knows it, "C:\aktar\TERAZI.txt"
  FileReplacement file;
  Status status;
};

// Ends every file still being written with one more line end and puts the
// files in place together: both are written and on the disk before either
// is moved, and the moves follow each other directly, so that an
// interruption leaves the old pair or the new one. Then returns what went
// wrong (OutputsReport, run_report.h); empty when both were written.
std::string FinishOutputs(Output (&outputs)[2]);

}  // namespace terazi

#endif  // TERAZI_EXPORT_OUTPUT_FILES_H_
