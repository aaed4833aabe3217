#include "export/run_watch.h"

#include <chrono>
#include <utility>

#include "platform/message_text.h"
#include "platform/ui.h"
#include "posdb/connstr.h"
#include "posdb/product_query.h"
#include "texts/texts.h"

namespace terazi {
namespace {

// A server's name is a line of its own, not a paragraph.
constexpr size_t kShownServerChars = 80;

ConnectionWaits WaitsOf(const ConnectionState& state) {
  return ConnectionWaitsOf(ModeConnectionString(state));
}

}  // namespace

std::string ProgressText(const std::string& server) {
  std::string text = kProgressMessage;
  if (!server.empty()) {
    text += "\n" +
            FillText(kProgressServer,
                     {{"sunucu", TextForMessage(server, kShownServerChars)}});
  }
  return text;
}

std::string WaitRanOutLine(WaitKind kind, int timeout_seconds) {
  const char* wait = kind == WaitKind::kLogin   ? kLoginWaitRanOut
                     : kind == WaitKind::kQuery ? kQueryWaitRanOut
                                                : kRowsWaitRanOut;
  return FillText(wait, {{"saniye", std::to_string(timeout_seconds)}});
}

std::string WaitRanOutMessage(WaitKind kind, int timeout_seconds,
                              const std::string& connect_failed,
                              const std::string& settings_note) {
  std::string text = connect_failed;
  if (kind != WaitKind::kLogin) {
    text = kQueryFailedMessage;
    if (!settings_note.empty()) text += "\n" + settings_note;
  }
  return text + "\n" + WaitRanOutLine(kind, timeout_seconds);
}

RunWatch::RunWatch(const ConnectionState& state, std::string connect_failed,
                   std::string settings_note)
    : connect_failed_(std::move(connect_failed)),
      settings_note_(std::move(settings_note)),
      login_timeout_seconds_(WaitsOf(state).login_timeout_seconds),
      progress_(ProgressText(WaitsOf(state).server),
                std::chrono::milliseconds(kSignAfterMilliseconds)) {}

RunWatch::Watched::Watched(RunWatch* watch, WaitKind kind, int timeout_seconds)
    : watch_(watch), kind_(kind), timeout_seconds_(timeout_seconds) {
  // The message is made only when the wait runs out: a wait is armed for
  // every fetch of rows.
  watch_->progress_.Arm(
      std::chrono::seconds(timeout_seconds + kWatchMarginSeconds),
      [watch, kind, timeout_seconds] {
        // On the watch thread, the run's thread still blocked in the
        // driver: the user is told as by any failure before the files,
        // and the process ends before any file is moved.
        ShowMessage(
            kAppTitle,
            WaitRanOutMessage(kind, timeout_seconds, watch->connect_failed_,
                              watch->settings_note_),
            MessageIcon::kError);
        EndProcessNow(1);
      });
}

RunWatch::Watched::~Watched() {
  // Returns only when the call came back: when the watchdog ended the
  // process, the run's thread never goes on to the files.
  if (!finished_) (void)watch_->progress_.Disarm();
}

Status RunWatch::Watched::Finish(Status status) {
  finished_ = true;
  if (watch_->progress_.Disarm()) {
    return Status::Error(WaitRanOutLine(kind_, timeout_seconds_));
  }
  return status;
}

Status WatchedRows::Fill(size_t set, bool* last) {
  RunWatch::Watched wait(watch_, WaitKind::kRows, kQueryTimeoutSeconds);
  return wait.Finish(rows_->Fill(set, last));
}

}  // namespace terazi
