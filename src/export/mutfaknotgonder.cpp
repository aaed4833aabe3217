#include "export/mutfaknotgonder.h"

#include <string>
#include <utility>

#include "export/left_out.h"
#include "export/row_walk.h"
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

// Settings and mode: fills the state's connection text and mode from the POS
// settings file. Returns what the message says about the settings when the
// local database was tried because of them, "" in server mode.
std::string ChooseMode(ConnectionState* state) {
  PosSettings settings = ReadPosSettings(NativePath(kPosSettingsPath));
  state->posConnectionString = settings.connection_string;
  ApplyModeRule(state);
  if (state->connectionMode != kLocalMode) return "";
  if (settings.problem == SettingsProblem::kNone) {
    settings.problem = SettingsProblem::kTooShort;
  }
  return SettingsProblemMessage(settings);
}

// The product query's rows, for the walk.
class QueryRows : public RowSource {
 public:
  explicit QueryRows(ProductQuery* query) : query_(query) {}
  Status Next(ProductRow* row, bool* has_row) override {
    return query_->Next(row, has_row);
  }

 private:
  ProductQuery* query_;
};

// What the walk leaves for the message.
struct WalkOutcome {
  // The product query's failure: then neither file was touched.
  Status query;
  // Another run is replacing the files: its new files were left alone.
  bool busy = false;
  // Each file's first failure; ok when it was put in place.
  Status scale_file;
  Status plu_list;
  LeftOutRows left_out;
};

// The walk: runs the product query, writes both files from its rows and puts
// them in place. The new files of any file not put in place are gone when it
// returns, before any message waits for the user.
WalkOutcome WriteFiles(const OdbcConnection& connection) {
  WalkOutcome outcome;
  ExportFiles files(kScaleFilePath, kPluListFilePath);
  ProductQuery query;
  outcome.query = query.Open(connection);
  if (outcome.query.ok()) {
    outcome.busy = OpenExportFiles(&files);
    if (!outcome.busy) {
      QueryRows rows(&query);
      outcome.query = WalkRows(&rows, &files, &outcome.left_out);
    }
  }
  query.Close();
  if (outcome.query.ok() && !outcome.busy) FinishExportFiles(&files);
  outcome.scale_file = files.scale_file.status;
  outcome.plu_list = files.plu_list.status;
  return outcome;
}

// What went wrong with the files, one line per file: each file not written
// with its reason and, when one was, the other one as written; empty when
// both were.
std::string FileErrors(const WalkOutcome& outcome) {
  if (outcome.scale_file.ok() && outcome.plu_list.ok()) return std::string();
  const std::pair<const char*, const Status*> files[] = {
      {kScaleFilePath, &outcome.scale_file},
      {kPluListFilePath, &outcome.plu_list}};
  std::string errors;
  for (const auto& [path, status] : files) {
    if (!errors.empty()) errors += "\n";
    if (status->ok()) {
      errors += FillText(kWrittenMessage, {path});
    } else {
      errors += FillText(kWriteFailedMessage, {path, status->message()});
    }
  }
  return errors;
}

// The message: tells the user how the walk ended. Returns the process exit
// status.
int Tell(const WalkOutcome& outcome, const std::string& settings_note) {
  if (!outcome.query.ok()) {
    return Fail(kQueryFailedMessage, settings_note, outcome.query);
  }
  if (outcome.busy) {
    ShowMessage(kAppTitle, kBusyMessage, MessageIcon::kError);
    return 1;
  }
  const std::string left_out_report = outcome.left_out.Report();
  std::string errors = FileErrors(outcome);
  if (!errors.empty()) {
    // A file that was put in place may miss rows all the same.
    const bool one_written = outcome.scale_file.ok() || outcome.plu_list.ok();
    if (one_written && !left_out_report.empty()) {
      errors += "\n\n" + left_out_report;
    }
    ShowMessage(kAppTitle, errors, MessageIcon::kError);
    return 1;
  }
  if (left_out_report.empty()) {
    ShowMessage(kAppTitle, kCompletionMessage, MessageIcon::kNone);
  } else {
    ShowMessage(kAppTitle,
                std::string(kCompletionMessage) + "\n\n" + left_out_report,
                MessageIcon::kWarning);
  }
  return 0;
}

}  // namespace

int RunExport() {
  ConnectionState state;
  const std::string settings_note = ChooseMode(&state);
  const Status connected = OpenConnection(&state);
  if (!connected.ok()) {
    return Fail(kConnectFailedMessage, settings_note, connected);
  }
  const WalkOutcome outcome = WriteFiles(state.dbConnection);
  // The connection stays open while the message is on screen.
  const int exit_status = Tell(outcome, settings_note);
  state.dbConnection.Close();
  return exit_status;
}

}  // namespace terazi
