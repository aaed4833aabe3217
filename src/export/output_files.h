// The export's two output files: written while the rows are walked, put in
// place together, and what became of each told in Turkish.
#ifndef TERAZI_EXPORT_OUTPUT_FILES_H_
#define TERAZI_EXPORT_OUTPUT_FILES_H_

#include <cstdint>
#include <string>

#include "platform/output_folder.h"
#include "platform/status.h"

namespace terazi {

// One output file: the path the user knows and the writer that receives its
// bytes as the rows are walked (one ANSI byte per character, gathered by the
// writer into blocks of 256 KiB that go to the new file, so that memory does
// not grow with the rows), which also keeps what became of it.
struct Output {
  Output(const char* path, OutputFolder* folder);

  // What became of the file: once the files were put in place
  // (CommitExportFiles), what that made of it.
  FileOutcome outcome() const { return file->outcome(); }

  const char* windows_path;  // as the user knows it, "C:\aktar\TERAZI.txt"
  FileWriter* file;          // owned by the folder
};

// The export's two files by name, and the folder that replaces them. Made,
// opened, finished and destroyed on the thread that runs the export, which
// holds the folder's lock meanwhile; the row walk's writing thread only
// appends to the files.
class ExportFiles {
 public:
  ExportFiles(const char* scale_file_path, const char* plu_list_path);

  OutputFolder& folder() { return folder_; }
  Output& scale_file() { return scale_file_; }
  Output& plu_list() { return plu_list_; }
  const Output& scale_file() const { return scale_file_; }
  const Output& plu_list() const { return plu_list_; }

 private:
  OutputFolder folder_;  // before the outputs, whose writers it hands out
  Output scale_file_;
  Output plu_list_;
};

// What OpenExportFiles found in the files' folder.
enum class OpenResult {
  // The folder is this run's: each file is being written, or failed with
  // its reason.
  kOpened,
  // Another run is replacing files in the folder: nothing is to be written,
  // and nothing was touched.
  kFolderBusy,
};

// Opens both files' new files. A file that cannot be opened keeps its error
// for the report after the walk; the other file is still written, so that
// its own failure, if any, is told too, though neither is then put in place.
OpenResult OpenExportFiles(ExportFiles* files);

// Ends every file still being written with one more line end and puts the
// files in place together (OutputFolder::Commit): both or neither, and an
// interruption leaves the old pair or the new one. What became of each is
// then its Output's outcome(), told by OutputsReport (run_report.h).
void CommitExportFiles(ExportFiles* files);

}  // namespace terazi

#endif  // TERAZI_EXPORT_OUTPUT_FILES_H_
