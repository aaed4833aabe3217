#include "export/mutfaknotgonder.h"

#include <string>
#include <string_view>
#include <vector>

#include "export/left_out.h"
#include "export/output_files.h"
#include "export/pipeline.h"
#include "export/plu_clash.h"
#include "export/records.h"
#include "platform/file.h"
#include "platform/status.h"
#include "platform/ui.h"
#include "posdb/baglanmodul.h"
#include "posdb/product_query.h"
#include "posdb/product_row.h"
#include "posdb/settings.h"
#include "texts/texts.h"

namespace terazi {

namespace {

const char kScaleFilePath[] = "C:\\aktar\\TERAZI.txt";
const char kPluListFilePath[] = "C:\\aktar\\PLU LİSTE.txp";

const char kLineEnd[] = "\r\n";

// Reports a failure before the files: the files keep what an earlier run
// wrote, so a broken connection never empties the scale's PLU list.
// `settings_note` tells why the local database was tried ("" in server
// mode), before the driver's words about a server the user never named.
int Fail(const char* headline, const std::string& settings_note,
         const Status& status) {
  std::string text = headline;
  if (!settings_note.empty()) text += "\n" + settings_note;
  text += "\n" + status.message();
  ShowMessage(kAppTitle, text, MessageIcon::kError);
  return 1;
}

// Rows handed from the fetch to the line building at a time, and how many
// such batches may be on their way: enough that neither thread waits for
// the other often, few enough that memory stays flat.
constexpr size_t kBatchRows = 256;
constexpr size_t kBatches = 4;

// Rows read from the query; the rows keep their buffers from batch to batch
// and the first `count` of them hold this batch.
struct RowBatch {
  std::vector<ProductRow> rows = std::vector<ProductRow>(kBatchRows);
  size_t count = 0;
};

// Fills `batch` with the query's next rows; sets `*last` once they ran out.
Status FillBatch(ProductQuery* query, RowBatch* batch, bool* last) {
  batch->count = 0;
  while (batch->count < batch->rows.size()) {
    bool has_row = false;
    Status s = query->Next(&batch->rows[batch->count], &has_row);
    if (!s.ok()) return s;
    if (!has_row) {
      *last = true;
      break;
    }
    ++batch->count;
  }
  return Status();
}

// Appends the lines of a row whose barcode is exactly 4 characters long to
// each output still being written; other rows have no lines. A line that
// cannot be built leaves its line end alone, as an empty line in its place,
// and its row is noted in `left_out`; a row with both lines is noted in
// `clashes`. `lines` is scratch space kept between rows.
void WriteRow(const ProductRow& row, Output (&outputs)[2],
              std::string (&lines)[2], LeftOutRows* left_out,
              PluClashes* clashes) {
  if (row.barcode.null || row.barcode.text.size() != kPluWidth) return;
  lines[0].clear();
  lines[1].clear();
  const LineFaults faults = BuildLines(row, &lines[0], &lines[1]);
  if (faults.scale_line != LineFault::kNone ||
      faults.plu_list_line != LineFault::kNone) {
    left_out->Add(row, faults.scale_line, faults.plu_list_line);
  } else {
    clashes->Add(row, lines[0], lines[1]);
  }
  for (int file = 0; file < 2; ++file) {
    Output& output = outputs[file];
    if (!output.status.ok()) continue;
    lines[file] += kLineEnd;
    output.status = output.file.Append(lines[file]);
  }
}

// Walks the product query and writes the lines of its rows. The fetch runs
// on this thread (the connection's), the lines are built and written on a
// second one, so that the two overlap; a failed fetch ends both. The rows
// left out of a file are noted in `left_out`, the PLU codes written in
// `clashes`, on the second thread alone.
Status WalkRows(ProductQuery* query, Output (&outputs)[2],
                LeftOutRows* left_out, PluClashes* clashes) {
  std::vector<RowBatch> batches(kBatches);
  std::string lines[2];
  return Pipeline(kBatches).Run(
      [&](size_t slot, bool* last) {
        return FillBatch(query, &batches[slot], last);
      },
      [&](size_t slot) {
        const RowBatch& batch = batches[slot];
        for (size_t i = 0; i < batch.count; ++i) {
          WriteRow(batch.rows[i], outputs, lines, left_out, clashes);
        }
        return Status();
      });
}

}  // namespace

int RunExport() {
  ConnectionState state;
  PosSettings settings = ReadPosSettings(NativePath(kPosSettingsPath));
  state.posConnectionString = settings.connection_string;
  ApplyModeRule(&state);
  if (state.connectionMode == kLocalMode &&
      settings.problem == SettingsProblem::kNone) {
    settings.problem = SettingsProblem::kTooShort;
  }
  const std::string settings_note = state.connectionMode == kLocalMode
                                        ? SettingsProblemMessage(settings)
                                        : "";
  Status s = OpenConnection(&state);
  if (!s.ok()) return Fail(kConnectFailedMessage, settings_note, s);

  std::string errors;
  LeftOutRows left_out;
  PluClashes clashes;
  bool one_written = false;
  // Another run is replacing the files: its new files are left alone.
  bool busy = false;
  {
    ProductQuery query;
    Output outputs[2] = {Output(kScaleFilePath), Output(kPluListFilePath)};
    s = query.Open(state.dbConnection);
    if (s.ok()) {
      // A file that cannot be opened keeps its error for the report after
      // the walk; the other file is still written.
      for (Output& output : outputs) {
        output.status = output.file.Open(NativePath(output.windows_path));
        busy = busy || IsFolderBusy(output.status);
      }
      if (!busy) s = WalkRows(&query, outputs, &left_out, &clashes);
    }
    query.Close();
    if (s.ok() && !busy) {
      errors = FinishOutputs(outputs);
      one_written = outputs[0].status.ok() || outputs[1].status.ok();
    }
    // Leaving this block removes the new file of every output not put in
    // place, before any message waits for the user.
  }
  if (!s.ok()) return Fail(kQueryFailedMessage, settings_note, s);
  if (busy) {
    ShowMessage(kAppTitle, kBusyMessage, MessageIcon::kError);
    return 1;
  }
  // What a file that was put in place may lack all the same, or put on a
  // label wrong: the server's data, when the settings file was there but
  // could not be read; the rows left out; the PLU codes that reach the scale
  // with more than one price or name.
  std::string warnings;
  if (state.connectionMode == kLocalMode) {
    warnings = SettingsUnreadableWarning(settings);
  }
  for (const std::string& section : {left_out.Report(), clashes.Report()}) {
    if (section.empty()) continue;
    if (!warnings.empty()) warnings += "\n\n";
    warnings += section;
  }
  if (!errors.empty()) {
    if (one_written && !warnings.empty()) errors += "\n\n" + warnings;
    ShowMessage(kAppTitle, errors, MessageIcon::kError);
    return 1;
  }
  if (warnings.empty()) {
    ShowMessage(kAppTitle, kCompletionMessage, MessageIcon::kNone);
  } else {
    ShowMessage(kAppTitle, std::string(kCompletionMessage) + "\n\n" + warnings,
                MessageIcon::kWarning);
  }
  // The connection stays open while the message is on screen.
  state.dbConnection.Close();
  return 0;
}

}  // namespace terazi
