#include "export/output_files.h"

#include <string>

#include "export/records.h"
#include "export/run_report.h"
#include "platform/file.h"

namespace terazi {

Output::Output(const char* path, OutputFolder* folder)
    : windows_path(path),
      file(&folder->Add(NativePath(path))),
      outcome{file->path(), FileState::kNotOpen, file->status()} {}

ExportFiles::ExportFiles(const char* scale_file_path, const char* plu_list_path)
    : scale_file_(scale_file_path, &folder_),
      plu_list_(plu_list_path, &folder_) {}

bool OpenExportFiles(ExportFiles* files) {
  return files->folder().Open().busy();
}

std::string FinishOutputs(ExportFiles* files) {
  Output* outputs[] = {&files->scale_file(), &files->plu_list()};
  for (Output* output : outputs) {
    if (output->file->writing()) (void)output->file->Append(kFileEnd);
  }
  const std::vector<FileOutcome> outcomes = files->folder().Commit();
  for (Output* output : outputs) {
    output->outcome = *OutcomeOf(outcomes, output->file->path());
  }
  return OutputsReport(files->scale_file(), files->plu_list());
}

}  // namespace terazi
