#include "export/mutfaknotgonder.h"

#include <string>
#include <vector>

#include "export/listed_items.h"
#include "export/report_file.h"
#include "export/row_walk.h"
#include "export/run_report.h"
#include "export/run_watch.h"
#include "export/walk_tally.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/status.h"
#include "platform/ui.h"
#include "posdb/baglanmodul.h"
#include "posdb/product_query.h"
#include "posdb/product_row.h"
#include "posdb/refusal.h"
#include "posdb/settings.h"
#include "texts/texts.h"

namespace terazi {

namespace {

const char kScaleFilePath[] = "C:\\aktar\\TERAZI.txt";
const char kPluListFilePath[] = "C:\\aktar\\PLU LİSTE.txp";
const char kReportFilePath[] = "C:\\aktar\\Aktarım raporu.txt";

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

// What the message says about the settings file; the texts "" and the
// headline kConnectFailedMessage in server mode.
struct SettingsWords {
  // The headline of a failed connection: in local mode the settings file
  // first, the cause of trying the local database.
  std::string connect_failed = kConnectFailedMessage;
  // Why the local database was tried, told when its product query then
  // fails (a failed connection says it in its headline).
  std::string note;
  // That the file was there but gave no usable connection text, told with
  // the files.
  std::string warning;
};

// Settings and mode: fills the state's connection text and mode from the POS
// settings file.
SettingsWords ChooseMode(ConnectionState* state) {
  const PosSettings settings = ReadPosSettings(NativePath(kPosSettingsPath));
  ApplyPosSettings(settings, state);
  if (state->connectionMode == kServerMode) return SettingsWords();
  return {LocalConnectFailedHeadline(settings),
          SettingsProblemMessage(settings), SettingsWarning(settings)};
}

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
  // What the walk counted and listed; its changes hold the scale file
  // replaced against the new one, when the walk was to replace it.
  WalkTally tally;
  // The message's line about the changes, when TERAZI.txt was replaced (""
  // for none).
  std::string changes_line;
  // The message's line about the report file ("" for none).
  std::string report;
};

// The message's text before its lists, about the files that were put in
// place: what became of the files, then, when the settings file was there
// but gave no usable connection text, that the local database was used.
std::vector<std::string> Head(const WalkOutcome& outcome,
                              const SettingsWords& settings) {
  const std::string changes =
      outcome.changes_line.empty() ? "" : "\n" + outcome.changes_line;
  if (!outcome.errors.empty()) {
    return {outcome.errors + changes, settings.warning};
  }
  // The fixed text as it always was, then the count on a line of its own,
  // then what changed on the scale.
  return {
      std::string(kCompletionMessage) + "\n" +
          CountLine(outcome.tally.scale_lines, outcome.tally.other_barcodes) +
          changes,
      settings.warning};
}

// The walk: runs the product query, writes both files from its rows and puts
// them in place, then the report file. The new files of any file not put in
// place are gone when it returns, before any message waits for the user.
WalkOutcome WriteFiles(const OdbcConnection& connection,
                       const SettingsWords& settings, RunWatch* watch) {
  WalkOutcome outcome;
  // The lists' every item goes to disk as the rows come. Without a spool
  // the report cannot be written, which the message then says.
  (void)outcome.tally.left_out.spool().Open();
  (void)outcome.tally.inexact_names.spool().Open();
  ExportFiles files(kScaleFilePath, kPluListFilePath);
  ProductQuery query;
  {
    RunWatch::Watched wait(watch, WaitKind::kQuery, kQueryTimeoutSeconds);
    outcome.query = wait.Finish(query.Open(connection));
  }
  if (outcome.query.ok()) {
    outcome.busy = OpenExportFiles(&files) == OpenResult::kFolderBusy;
    if (!outcome.busy) {
      // The scale file that this run replaces, read before the walk, under
      // the lock: without one (a first run, or one that is no scale file)
      // the walk notes nothing for it, and the server makes its first rows
      // meanwhile. A scale file that will not be replaced is not read.
      const FileWriter& scale_file = *files.scale_file().file;
      if (scale_file.writing()) {
        outcome.tally.changes.emplace().ReadOld(scale_file.target());
      }
      QueryRows query_rows(&query);
      WatchedRows rows(&query_rows, watch);
      outcome.query = WalkRows(&rows, &files, &outcome.tally);
    }
  }
  query.Close();
  outcome.query =
      ExplainRefusal(outcome.query, connection.target(), FailureStep::kQuery);
  if (outcome.query.ok() && !outcome.busy) {
    CommitExportFiles(&files);
    outcome.errors = OutputsReport(files);
    outcome.one_written = Replaced(files.scale_file().outcome()) ||
                          Replaced(files.plu_list().outcome());
  }
  const bool scale_file_replaced = Replaced(files.scale_file().outcome());
  if (scale_file_replaced && outcome.tally.changes.has_value()) {
    outcome.changes_line = outcome.tally.changes->Line();
  }
  if (outcome.query.ok() && !outcome.busy && ScaleFilesChanged(files)) {
    outcome.report = PutReport(
        &files.folder(), kReportFilePath, Head(outcome, settings),
        ListSections(&outcome.tally, AnsiCodePage(), scale_file_replaced));
  }
  return outcome;
}

// The lists of a message about files that were put in place: what they
// lack (the rows left out) and what may put a wrong price on a label (the
// PLU codes with more than one price or name).
std::vector<ListedSection> ReportLists(const WalkOutcome& outcome) {
  return {
      [&outcome](size_t listed) {
        return outcome.tally.left_out.Report(listed);
      },
      [&outcome](size_t listed) {
        return outcome.tally.clashes.Report(listed);
      },
      [&outcome](size_t listed) {
        return outcome.tally.inexact_names.Report(AnsiCodePage(), listed);
      },
  };
}

// The paragraphs of `head`, then the lists, each listing as many items as
// leave the whole message on the screen.
std::string FitToScreen(const std::vector<std::string>& head,
                        const std::vector<ListedSection>& lists) {
  // Each list shows its kept items when there is room.
  return FitSections(head, lists, kListed, MessageFitsScreen);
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
  // label wrong, follows what became of the files: the server's data, when
  // the settings file was there but gave no usable connection text, the
  // report file, then the lists.
  std::vector<std::string> head = Head(outcome, settings);
  head.push_back(outcome.report);
  if (!outcome.errors.empty()) {
    const std::string text =
        outcome.one_written ? FitToScreen(head, ReportLists(outcome))
                            : FitToScreen({outcome.errors, outcome.report}, {});
    ShowMessage(kAppTitle, text, MessageIcon::kError);
    return 1;
  }
  const std::string text = FitToScreen(head, ReportLists(outcome));
  // What changed on the scale is no warning: with only that to list, the
  // message names the report file without one.
  const bool names_report =
      outcome.report == FillText(kReportFileLine, {{"dosya", kReportFilePath}});
  const std::string plain =
      names_report ? FitToScreen({head.front(), outcome.report}, {})
                   : head.front();
  ShowMessage(kAppTitle, text,
              text == plain ? MessageIcon::kNone : MessageIcon::kWarning);
  return 0;
}

}  // namespace

int RunExport() {
  ConnectionState state;
  const SettingsWords settings = ChooseMode(&state);
  RunWatch watch(state, settings.connect_failed, settings.note);
  Status connected;
  {
    RunWatch::Watched wait(&watch, WaitKind::kLogin,
                           watch.login_timeout_seconds());
    connected = wait.Finish(OpenConnection(&state));
  }
  if (!connected.ok()) {
    watch.Close();
    return Fail(settings.connect_failed.c_str(), "", connected);
  }
  const WalkOutcome outcome = WriteFiles(state.dbConnection, settings, &watch);
  watch.Close();
  // The connection stays open while the message is on screen.
  const int exit_status = Tell(outcome, settings);
  state.dbConnection.Close();
  return exit_status;
}

}  // namespace terazi
