#include "export/output_files.h"

#include <string>

#include "texts/texts.h"

namespace terazi {
namespace {

const char kLineEnd[] = "\r\n";

// Why a file failed: the system's own words shown as theirs.
std::string Reason(const Status& status) {
  if (status.code() == 0) return status.message();
  return FillText(kSystemSays, {{"metin", status.message()}});
}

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
                          {"neden", Reason(output.status)},
                          {"yeni", TemporaryPathFor(output.windows_path)}});
    } else {
      errors += FillText(
          kWriteFailedMessage,
          {{"dosya", output.windows_path}, {"neden", Reason(output.status)}});
    }
  }
  return errors;
}

}  // namespace terazi
