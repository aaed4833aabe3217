#include "export/output_files.h"

#include <string>

#include "platform/file.h"
#include "texts/texts.h"

namespace terazi {
namespace {

const char kLineEnd[] = "\r\n";

}  // namespace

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
    if (output->file->writing()) (void)output->file->Append(kLineEnd);
  }
  const std::vector<FileOutcome> outcomes = files->folder().Commit();
  for (Output* output : outputs) {
    output->outcome = *OutcomeOf(outcomes, output->file->path());
  }
  if (outputs[0]->outcome.status.ok() && outputs[1]->outcome.status.ok()) {
    return std::string();
  }
  std::string errors;
  for (const Output* output : outputs) {
    if (!errors.empty()) errors += "\n";
    const FileOutcome& outcome = output->outcome;
    if (outcome.status.ok()) {
      errors += FillText(kWrittenMessage, {output->windows_path});
    } else if (outcome.state == FileState::kNewFileLeft) {
      errors += FillText(kNewFileLeftMessage,
                         {output->windows_path, outcome.status.message(),
                          TemporaryPathFor(output->windows_path)});
    } else {
      errors += FillText(kWriteFailedMessage,
                         {output->windows_path, outcome.status.message()});
    }
  }
  return errors;
}

}  // namespace terazi
