// The report file of a run: every item of the lists that its message can
// only begin (rows left out, PLU clashes, names the code page lacks),
// written beside the scale files after them, under the same folder lock.
#ifndef TERAZI_EXPORT_REPORT_FILE_H_
#define TERAZI_EXPORT_REPORT_FILE_H_

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "export/output_files.h"
#include "export/walk_tally.h"
#include "platform/output_folder.h"
#include "platform/status.h"

namespace terazi {

// Where the report's bytes go, piece by piece; its first failure ends the
// writing.
using ByteSink = std::function<Status(std::string_view bytes)>;

// One list of the report: its heading, with the count, then every item.
struct ReportSection {
  std::string heading;
  // Hands every item's line, each ended with CR LF, to `take`.
  std::function<Status(const ByteSink& take)> items;
  std::string last;  // a line after the items; "" for none
};

// The sections of a run's lists in the message's order, those with nothing
// to list left out: no section, nothing to report. First what changed
// against the scale file replaced (the tally's changes, listed only when
// `scale_file_replaced`), which the message tells in its line after the
// count, then the message's lists. The items of the rows left out and of the
// names come from their spools; `tally` must outlive the sections.
std::vector<ReportSection> ListSections(WalkTally* tally, unsigned code_page,
                                        bool scale_file_replaced = false);

// The report's first line: the run's local date and time and `headline`.
std::string ReportFirstLine(const std::tm& when, const std::string& headline);

// The report, to `take`: UTF-8's byte order mark, `first_line`, then the
// message's text before its lists, `head` (its paragraphs; the headline,
// its first line, already stands in `first_line`), then each section after
// an empty line. Every line ends with CR LF, as Notepad on every Windows
// wants it.
Status WriteReport(const std::string& first_line,
                   const std::vector<std::string>& head,
                   const std::vector<ReportSection>& sections,
                   const ByteSink& take);

// Whether the run changed a scale file, so that the report describes it:
// a target holds the new file, or (a failure during the moves) lost its old
// one.
bool ScaleFilesChanged(const ExportFiles& files);

// Called when the scale files changed, with the folder that still holds
// their lock: writes the report at `windows_path` (a new file in the
// folder, put in place after the scale files) when there are sections, and
// removes an older one when there are none, so that it never describes an
// earlier run. A report that cannot be written or removed changes nothing
// else. Returns the message's line about it: its name, or why it could not
// be written or removed; "" after a removal.
std::string PutReport(OutputFolder* folder, const char* windows_path,
                      const std::vector<std::string>& head,
                      const std::vector<ReportSection>& sections);

}  // namespace terazi

#endif  // TERAZI_EXPORT_REPORT_FILE_H_
