#include "export/output_files.h"

#include <string>

namespace terazi {
namespace {

const char kLineEnd[] = "\r\n";

const char kWriteFailedMessage[] = "Terazi dosyası yazılamadı: ";
const char kWrittenMessage[] = "Terazi dosyası yazıldı: ";
// After the reason, when Windows took the old file away and the new one could
// not be put in its place: this, the new file's path and the rest.
const char kNewFileLeftMessage[] = ". Yeni dosya ";
const char kNewFileLeftEndMessage[] =
    " adıyla duruyor; eski dosya yerinde değil.";

}  // namespace

std::string FinishOutputs(Output (&outputs)[2]) {
  for (Output& output : outputs) {
    if (output.status.ok()) output.status = output.file.Append(kLineEnd);
    if (output.status.ok()) output.status = output.file.Prepare();
  }
  for (Output& output : outputs) {
    if (output.status.ok()) output.status = output.file.Move();
  }
  for (Output& output : outputs) {
    if (!output.status.ok()) continue;
    // The sync of the folder both were moved into serves both.
    if (&output == &outputs[1] && outputs[0].status.ok() &&
        output.file.SameFolder(outputs[0].file)) {
      continue;
    }
    output.status = output.file.SyncFolder();
  }
  if (outputs[0].status.ok() && outputs[1].status.ok()) return std::string();
  std::string errors;
  for (const Output& output : outputs) {
    if (!errors.empty()) errors += "\n";
    if (output.status.ok()) {
      errors += std::string(kWrittenMessage) + output.windows_path;
      continue;
    }
    errors += std::string(kWriteFailedMessage) + output.windows_path + ": " +
              output.status.message();
    if (output.file.new_file_left()) {
      errors += kNewFileLeftMessage + TemporaryPathFor(output.windows_path) +
                kNewFileLeftEndMessage;
    }
  }
  return errors;
}

}  // namespace terazi
