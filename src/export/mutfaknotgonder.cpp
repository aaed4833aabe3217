#include "export/mutfaknotgonder.h"

#include <string>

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

// What the message says about the settings file; both "" in server mode.
struct SettingsWords {
  // Why the local database was tried, told when it then fails.
  std::string note;
  // That the file was there but gave no usable connection text, told with
  // the files.
  std::string warning;
};

// Settings and mode: fills the state's connection text and mode from the POS
// settings file.
SettingsWords ChooseMode(ConnectionState* state) {
  PosSettings settings = ReadPosSettings(NativePath(kPosSettingsPath));
  state->posConnectionString = settings.connection_string;
  ApplyModeRule(state);
  if (state->connectionMode != kLocalMode) return SettingsWords();
  if (settings.problem == SettingsProblem::kNone) {
    settings.problem = SettingsProblem::kTooShort;
  }
  return {SettingsProblemMessage(settings), SettingsWarning(settings)};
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
  // What went wrong with the files, one line per file; empty when both were
  // put in place.
  std::string errors;
  bool one_written = false;
  LeftOutRows left_out;
  PluClashes clashes;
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
      outcome.query =
          WalkRows(&rows, &files, &outcome.left_out, &outcome.clashes);
    }
  }
  query.Close();
  if (outcome.query.ok() && !outcome.busy) {
    outcome.errors = FinishOutputs(&files);
    outcome.one_written = files.scale_file().outcome.status.ok() ||
                          files.plu_list().outcome.status.ok();
  }
  return outcome;
}

// The message: tells the user how the walk ended. Returns the process exit
// status.
int Tell(const WalkOutcome& outcome, const SettingsWords& settings) {
  if (!outcome.query.ok()) {
    return Fail(kQueryFailedMessage, settings.note, outcome.query);
  }
  if (outcome.busy) {
    ShowMessage(kAppTitle, kBusyMessage, MessageIcon::kError);
    return 1;
  }
  // What a file that was put in place may lack all the same, or put on a
  // label wrong: the server's data, when the settings file was there but
  // gave no usable connection text; the rows left out; the PLU codes that reach
  // the scale with more than one price or name.
  std::string warnings = settings.warning;
  for (const std::string& section :
       {outcome.left_out.Report(), outcome.clashes.Report()}) {
    if (section.empty()) continue;
    if (!warnings.empty()) warnings += "\n\n";
    warnings += section;
  }
  if (!outcome.errors.empty()) {
    std::string errors = outcome.errors;
    if (outcome.one_written && !warnings.empty()) errors += "\n\n" + warnings;
    ShowMessage(kAppTitle, errors, MessageIcon::kError);
    return 1;
  }
  if (warnings.empty()) {
    ShowMessage(kAppTitle, kCompletionMessage, MessageIcon::kNone);
  } else {
    ShowMessage(kAppTitle, std::string(kCompletionMessage) + "\n\n" + warnings,
                MessageIcon::kWarning);
  }
  return 0;
}

}  // namespace

int RunExport() {
  ConnectionState state;
  const SettingsWords settings = ChooseMode(&state);
  const Status connected = OpenConnection(&state);
  if (!connected.ok()) {
    return Fail(kConnectFailedMessage, settings.note, connected);
  }
  const WalkOutcome outcome = WriteFiles(state.dbConnection);
  // The connection stays open while the message is on screen.
  const int exit_status = Tell(outcome, settings);
  state.dbConnection.Close();
  return exit_status;
}

}  // namespace terazi
