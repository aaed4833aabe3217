// The run's waits for the database, watched: a sign to the user about a
// second into a run that has not ended, and a watchdog that ends a wait the
// driver does not end within its own limit.
//
// FreeTDS keeps its query timeout, but when it runs out it sends the server
// a cancel and waits as long again for the cancel's answer, and no ODBC
// call bounds that second wait (SQLCancel from another thread only asks
// for another cancel): a server that stopped mid-rows held the run for a
// minute. The watchdog gives each blocking driver call (the login, the
// query's execution, each fetch) its own limit and a margin. When that
// passes with the call still blocked, it gives the connection up under the
// driver (on Linux its socket is shut down), and the call returns with an
// error that the run tells as the wait that ran out, like any failure
// before the files. Where that cannot be done (Windows) or the call still
// does not return, the watchdog tells the user which wait ran out and ends
// the process: the files are replaced only after the walk, so the old
// files stand whole, and the new files it leaves are removed by the next
// run, under the folder's lock.
//
// One thread watches (platform/progress.h): the sign's window needs a
// thread of its own that pumps its messages while the run's thread is in
// the driver, and the watchdog must act while that thread is blocked.
#ifndef TERAZI_EXPORT_RUN_WATCH_H_
#define TERAZI_EXPORT_RUN_WATCH_H_

#include <cstddef>
#include <string>

#include "export/row_walk.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "posdb/baglanmodul.h"

namespace terazi {

// The waits watched, each told in its own words.
enum class WaitKind {
  kLogin,  // connecting and logging in: the login timeout
  kQuery,  // the product query's execution: the query timeout
  kRows,   // one fetch of rows: the query timeout
};

// What the watchdog gives a driver's wait beyond the driver's own limit:
// time for the driver's own answer (a timeout the server acknowledged at
// once) to come back first.
constexpr int kWatchMarginSeconds = 5;

// How long after the start of the run the sign shows.
constexpr int kSignAfterMilliseconds = 1000;

// The text of the sign: kProgressMessage, then the server on its own line
// (none when `server` is empty).
std::string ProgressText(const std::string& server);

// Which wait ran out: the wait of `kind`, limited to `timeout_seconds` by
// the driver.
std::string WaitRanOutLine(WaitKind kind, int timeout_seconds);

// The message of a run whose wait ran out, as any failure of its step
// reads: for the login `connect_failed` (the headline of a failed
// connection, which in local mode names the settings file first); for the
// query and the rows kQueryFailedMessage, then `settings_note` (why the
// local database was tried, "" in server mode); then WaitRanOutLine.
std::string WaitRanOutMessage(WaitKind kind, int timeout_seconds,
                              const std::string& connect_failed,
                              const std::string& settings_note);

// The watch of one run. Made on the run's thread, which alone arms it
// (Watched) and closes it; the sign shows kSignAfterMilliseconds after it
// is made.
class RunWatch {
 public:
  // The sign names the server of the state's mode; `connect_failed` and
  // `settings_note` go into a message about a wait that ran out, as into
  // every failure of its step (WaitRanOutMessage).
  RunWatch(const ConnectionState& state, std::string connect_failed,
           std::string settings_note);

  // Takes the sign away, before the result box. Harmless when closed.
  void Close() { progress_.Close(); }

  // Watches one blocking driver call until Finish (or its end). The
  // call's limit is `timeout_seconds`; kWatchMarginSeconds after it the
  // watchdog gives the call's connection up, or, when the call does not
  // come back, shows WaitRanOutMessage and ends the process with status 1.
  class Watched {
   public:
    Watched(RunWatch* watch, WaitKind kind, int timeout_seconds);
    // Finishes the watch when Finish did not.
    ~Watched();
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

    // Ends the watch of the call that gave `status`: returns it, or, when
    // the watchdog gave the call's connection up, WaitRanOutLine as the
    // call's failure.
    Status Finish(Status status);

   private:
    RunWatch* watch_;
    WaitKind kind_;
    int timeout_seconds_;
    bool finished_ = false;
  };

  // The login's limit, as the connection string sets it.
  int login_timeout_seconds() const { return login_timeout_seconds_; }

 private:
  const std::string connect_failed_;
  const std::string settings_note_;
  const int login_timeout_seconds_;
  ProgressWatch progress_;
};

// Rows of `rows`, each fill watched as a wait of kRows.
class WatchedRows : public RowSource {
 public:
  WatchedRows(RowSource* rows, RunWatch* watch) : rows_(rows), watch_(watch) {}
  void MakeSets(size_t sets) override { rows_->MakeSets(sets); }
  Status Fill(size_t set, bool* last) override;
  size_t Rows(size_t set) const override { return rows_->Rows(set); }
  void Read(size_t set, size_t index, ProductRowView* row) const override {
    rows_->Read(set, index, row);
  }

 private:
  RowSource* rows_;
  RunWatch* watch_;
};

}  // namespace terazi

#endif  // TERAZI_EXPORT_RUN_WATCH_H_
