#include "export/output_files.h"

#include <string>

#include "export/run_report.h"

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
  return OutputsReport(outputs);
}

}  // namespace terazi
