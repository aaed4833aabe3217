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

std::string WaitRanOutMessage(WaitKind kind, int timeout_seconds,
                              const std::string& settings_note) {
  const char* headline =
      kind == WaitKind::kLogin ? kConnectFailedMessage : kQueryFailedMessage;
  const char* wait = kind == WaitKind::kLogin   ? kLoginWaitRanOut
                     : kind == WaitKind::kQuery ? kQueryWaitRanOut
                                                : kRowsWaitRanOut;
  std::string text = headline;
  if (!settings_note.empty()) text += "\n" + settings_note;
  text += "\n" + FillText(wait, {{"saniye", std::to_string(timeout_seconds)}});
  return text;
}

RunWatch::RunWatch(const ConnectionState& state, std::string settings_note)
    : settings_note_(std::move(settings_note)),
      login_timeout_seconds_(WaitsOf(state).login_timeout_seconds),
      progress_(ProgressText(WaitsOf(state).server),
                std::chrono::milliseconds(kSignAfterMilliseconds)) {}

RunWatch::Watched::Watched(RunWatch* watch, WaitKind kind, int timeout_seconds)
    : watch_(watch) {
  std::string text =
      WaitRanOutMessage(kind, timeout_seconds, watch->settings_note_);
  watch_->progress_.Arm(
      std::chrono::seconds(timeout_seconds + kWatchMarginSeconds),
      [text = std::move(text)] {
        // On the watch thread, the run's thread still blocked in the
        // driver: the user is told as by any failure before the files,
        // and the process ends before any file is moved.
        ShowMessage(kAppTitle, text, MessageIcon::kError);
        EndProcessNow(1);
      });
}

RunWatch::Watched::~Watched() {
  // Returns only when the wait ended in time: once the watchdog acted, the
  // process ends before the run's thread goes on to the files.
  (void)watch_->progress_.Disarm();
}

Status WatchedRows::Fill(size_t set, bool* last) {
  const RunWatch::Watched wait(watch_, WaitKind::kRows, kQueryTimeoutSeconds);
  return rows_->Fill(set, last);
}

}  // namespace terazi
