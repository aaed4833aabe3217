// Where the export's time goes: runs the export's own steps (connection,
// product query, row walk on its two threads, the files put in place, the
// report file of the run's lists written and put in place) with the
// program's code, and prints the wall time of each step and, for each of
// the walk's two threads, the time it was busy (its CPU time) and the time
// it waited: the reading thread for the driver (wall in the fetch beyond
// its CPU) and for a free set, the writing thread for a filled set (or, off
// the processor, in a system call of its own). All in seconds, on one line.
//
// usage: walk_threads FOLDER "ODBC CONNECTION STRING" [SQLITE DATABASE]
// FOLDER gets TERAZI.txt, "PLU LİSTE.txp" and "Aktarım raporu.txt" as the
// export writes them.

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "export/output_files.h"
#include "export/report_file.h"
#include "export/row_walk.h"
#include "export/run_report.h"
#include "export/walk_tally.h"
#include "platform/codepage.h"
#include "posdb/connstr.h"
#include "posdb/odbc.h"
#include "posdb/product_query.h"

namespace {

double Now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The calling thread's CPU time in seconds.
double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The query's rows as the export walks them, timed on the thread that calls
// each function. Fill runs on the reading thread; Rows and Read on the
// writing thread, which calls Rows once a set before reading it out.
class TimedRows : public terazi::RowSource {
 public:
  explicit TimedRows(terazi::ProductQuery* query) : rows_(query) {}

  void MakeSets(size_t sets) override { rows_.MakeSets(sets); }

  terazi::Status Fill(size_t set, bool* last) override {
    const double wall = Now();
    const double cpu = ThreadCpu();
    if (reader_first_ == 0) reader_first_ = wall;
    if (reader_left_ > 0) reader_set_wait_ += wall - reader_left_;
    terazi::Status s = rows_.Fill(set, last);
    reader_left_ = Now();
    fetch_wall_ += reader_left_ - wall;
    fetch_cpu_ += ThreadCpu() - cpu;
    return s;
  }

  size_t Rows(size_t set) const override {
    const double wall = Now();
    if (writer_first_ == 0) {
      writer_first_ = wall;
      // Named for profilers, which then tell the two threads apart.
      pthread_setname_np(pthread_self(), "writing");
    }
    // The set before this one was read out and written between the last
    // call and this one; the rest of that time the writer waited.
    if (writer_last_ > 0) {
      const double cpu = ThreadCpu();
      writer_cpu_ += cpu - writer_cpu_at_;
      writer_span_ += wall - writer_last_;
    }
    writer_last_ = wall;
    writer_cpu_at_ = ThreadCpu();
    const size_t n = rows_.Rows(set);
    rows_total_ += n;
    return n;
  }

  void Read(size_t set, size_t index,
            terazi::ProductRowView* row) const override {
    rows_.Read(set, index, row);
  }

  // The figures of the walk (the writing thread's last set is not in
  // them), in seconds.
  double reader_busy() const { return fetch_cpu_; }
  double reader_driver_wait() const { return fetch_wall_ - fetch_cpu_; }
  double reader_set_wait() const { return reader_set_wait_; }
  double writer_busy() const { return writer_cpu_; }
  double writer_wait() const { return writer_span_ - writer_cpu_; }
  uint64_t rows() const { return rows_total_; }

 private:
  terazi::QueryRows rows_;
  double reader_first_ = 0;
  double reader_left_ = 0;
  double reader_set_wait_ = 0;
  double fetch_wall_ = 0;
  double fetch_cpu_ = 0;
  mutable double writer_first_ = 0;
  mutable double writer_last_ = 0;
  mutable double writer_cpu_at_ = 0;
  mutable double writer_cpu_ = 0;
  mutable double writer_span_ = 0;
  mutable uint64_t rows_total_ = 0;
};

int Fail(const char* step, const terazi::Status& s) {
  std::fprintf(stderr, "walk_threads: %s: %s\n", step, s.message().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr,
                 "usage: walk_threads FOLDER \"ODBC CONNECTION STRING\" "
                 "[SQLITE DATABASE]\n");
    return 2;
  }
  const std::string scale_path = std::string(argv[1]) + "/TERAZI.txt";
  const std::string list_path = std::string(argv[1]) + "/PLU LİSTE.txp";
  const std::string report_path = std::string(argv[1]) + "/Aktarım raporu.txt";
  terazi::OdbcConnectSpec spec;
  spec.connection_string = argv[2];
  if (argc == 4) {
    spec.is_sqlite = true;
    spec.sqlite_database = argv[3];
  }
  const double start = Now();
  terazi::OdbcConnection connection;
  terazi::Status s = connection.Open(spec);
  if (!s.ok()) return Fail("connect", s);
  const double connected = Now();
  terazi::ProductQuery query;
  s = query.Open(connection);
  if (!s.ok()) return Fail("query", s);
  const double opened = Now();
  terazi::ExportFiles files(scale_path.c_str(), list_path.c_str());
  if (terazi::OpenExportFiles(&files) == terazi::OpenResult::kFolderBusy) {
    std::fprintf(stderr, "walk_threads: the folder is busy\n");
    return 1;
  }
  terazi::WalkTally tally;
  TimedRows rows(&query);
  const double walk_start = Now();
  s = terazi::WalkRows(&rows, &files, &tally);
  const double walked = Now();
  if (!s.ok()) return Fail("walk", s);
  query.Close();
  terazi::CommitExportFiles(&files);
  const std::string errors = terazi::OutputsReport(files);
  const double placed = Now();
  if (!errors.empty()) {
    std::fprintf(stderr, "walk_threads: %s\n", errors.c_str());
    return 1;
  }
  // The run's lists in full, as the program writes them after the files
  // (its message's head stands in as one line).
  const std::string report =
      terazi::PutReport(&files.folder(), report_path.c_str(), {"walk_threads"},
                        terazi::ListSections(&tally, terazi::AnsiCodePage()));
  const double finished = Now();
  if (report.find(report_path) == std::string::npos) {
    std::fprintf(stderr, "walk_threads: %s\n", report.c_str());
    return 1;
  }
  // One line of name=seconds pairs, for bench/walk_profile.py.
  std::printf(
      "rows=%llu connect=%.4f query=%.4f walk=%.4f reader_busy=%.4f "
      "reader_driver_wait=%.4f reader_set_wait=%.4f writer_busy=%.4f "
      "writer_wait=%.4f files=%.4f report=%.4f total=%.4f\n",
      static_cast<unsigned long long>(rows.rows()), connected - start,
      opened - connected, walked - walk_start, rows.reader_busy(),
      rows.reader_driver_wait(), rows.reader_set_wait(), rows.writer_busy(),
      rows.writer_wait(), placed - walked, finished - placed, finished - start);
  return 0;
}
