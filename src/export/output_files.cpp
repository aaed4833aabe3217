/*
 * Builds the export's two outputs on one shared folder and opens the folder's new files. When
 * finishing, it appends a final line end to each file still being written, then has the folder put
 * both in place together.
 */
#include "export/output_files.h"

#include <string>

#include "export/records.h"
#include "platform/file.h"

namespace terazi {

Output::Output(const char* path, OutputFolder* folder)
    : windows_path(path), file(&folder->Add(NativePath(path))) {}

ExportFiles::ExportFiles(const char* scale_file_path, const char* plu_list_path)
    : scale_file_(scale_file_path, &folder_),
      plu_list_(plu_list_path, &folder_) {}

OpenResult OpenExportFiles(ExportFiles* files) {
  // Only a busy folder gives kFolderBusy; each file's own open error is not checked here.
  return files->folder().Open().busy() ? OpenResult::kFolderBusy
                                       : OpenResult::kOpened;
}

void CommitExportFiles(ExportFiles* files) {
  for (Output* output : {&files->scale_file(), &files->plu_list()}) {
    if (output->file->writing()) (void)output->file->Append(kFileEnd);
  }
  files->folder().Commit();
}

}  // namespace terazi
