#include "export/output_files.h"

#include <string>

#include "texts/texts.h"

namespace terazi {
namespace {

const char kLineEnd[] = "\r\n";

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
      errors += FillText(kWrittenMessage, {{"dosya", output.windows_path}});
    } else if (output.file.new_file_left()) {
      errors += FillText(kNewFileLeftMessage,
                         {{"dosya", output.windows_path},
                          {"neden", output.status.message()},
                          {"yeni", TemporaryPathFor(output.windows_path)}});
    } else {
      errors += FillText(
          kWriteFailedMessage,
          {{"dosya", output.windows_path}, {"neden", output.status.message()}});
    }
  }
  return errors;
}

}  // namespace terazi
