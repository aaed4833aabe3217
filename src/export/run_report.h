// The parts of a run's message that tell the user what to mend and how much
// reached the scale, and the fitting of its lists to the screen.
#ifndef TERAZI_EXPORT_RUN_REPORT_H_
#define TERAZI_EXPORT_RUN_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "export/output_files.h"
#include "platform/status.h"

namespace terazi {

// Why a file was not written, as the user reads it: what to mend when the
// platform knows it (a read-only file, a missing folder, a file another
// program holds, Windows' access denied), else the system's
// words with its error number in Turkish ("Erişim engellendi. (hata 5)",
// "hata 1234" when the system has no words), else the status's message.
std::string ReasonWords(const Status& status);

// One output file as OutputsReport tells it: the path the user knows and
// what became of the file.
struct ToldFile {
  const char* windows_path;
  FileOutcome outcome;
};

// What became of two files that were not both put in place, one line per
// file (each file not written with its reason, and when the system left the
// target's name empty, where the new file stands; one kept back for the
// other's failure as such; one written as written; one that replaced its
// target but whose folder could not be made durable as written, with why
// it may not survive a power cut). When neither target was touched, a first
// line says that the files did not change; when one holds its new bytes and
// the other not, a last line says that the two now disagree and the run is
// to be repeated. When the folder of both is missing, that alone, in one
// line. Empty when both were written and made durable.
std::string OutputsReport(const ToldFile& scale_file, const ToldFile& plu_list);
// The same of the export's two files, once CommitExportFiles put them in
// place.
std::string OutputsReport(const ExportFiles& files);

// Whether the file holds its new bytes in place of the target: kReplaced,
// or kFolderNotSynced.
bool Replaced(const FileOutcome& outcome);

// The line after the completion message: how many items went into the
// scale file and, when there are any, how many rows of the product list
// have a barcode that is not 4 characters long.
std::string CountLine(uint64_t scale_lines, uint64_t other_barcodes);

// A part of a message that lists items, given the most it may list; "" when
// it has nothing to tell. Its heading and its counts do not depend on how
// many it lists, and what it does not list it counts ("ve 7 ürün daha.").
using ListedSection = std::function<std::string(size_t listed)>;

// The paragraphs of `head` (each shown whole), then the sections' texts,
// each paragraph after an empty line. Every section lists the same number
// of items: the most, up to `most`, with which `fits` takes the whole text;
// none when it takes none.
std::string FitSections(const std::vector<std::string>& head,
                        const std::vector<ListedSection>& sections, size_t most,
                        const std::function<bool(const std::string&)>& fits);

}  // namespace terazi

#endif  // TERAZI_EXPORT_RUN_REPORT_H_
