/*
 * Turns what became of an export into the user's words. ReasonWords maps a failed Status to a
 * reason; OutputsReport builds one line per output file from the two FileOutcomes, using
 * ReasonWords for each failure and FolderOf to merge a shared missing folder into one message.
 * CountLine states how many items were written, and FitSections shrinks every list section by the
 * same amount until the whole text passes the caller's fit test. OutputsReport reads the outcomes
 * as they stand, so it tells the final state once CommitExportFiles has set them.
 */
#include "export/run_report.h"

#include <string>

#include "platform/file.h"
#include "texts/texts.h"

namespace terazi {
namespace {

// "C:\aktar" of "C:\aktar\TERAZI.txt".
std::string FolderOf(const std::string& windows_path) {
  // Only a backslash splits: "C:\aktar\TERAZI.txt" gives "C:\aktar", while a path with no
  // backslash is its own folder, so two such paths share a folder only when they are identical.
  const size_t slash = windows_path.find_last_of('\\');
  return slash == std::string::npos ? windows_path
                                    : windows_path.substr(0, slash);
}

// Paragraphs joined by an empty line; empty ones are left out.
void AddParagraph(const std::string& paragraph, std::string* text) {
  // An empty paragraph adds neither text nor separator, so a section that returns "" leaves no
  // doubled blank line.
  if (paragraph.empty()) return;
  if (!text->empty()) *text += "\n\n";
  *text += paragraph;
}

}  // namespace

std::string ReasonWords(const Status& status) {
  // A known cause wins over the code: the tests' read-only status carries code 5 and system words,
  // yet reads "dosya salt okunur".
  switch (status.cause()) {
    case Status::Cause::kReadOnly:
      return kReasonReadOnly;
    case Status::Cause::kFolderMissing:
      return kReasonFolderMissing;
    case Status::Cause::kHeld:
      return kReasonHeld;
    case Status::Cause::kAccessDenied:
      return kReasonAccessDenied;
    case Status::Cause::kOther:
      break;
  }
  // A code of 0 marks no system error, so the status's own message is shown, as "disk dolu" from
  // Status::Error.
  if (status.code() == 0) return status.message();
  const std::string number = std::to_string(status.code());
  // No system words leaves only the number: code 1234 with "" reads "Sistem: hata 1234".
  if (status.description().empty())
    return FillText(kSystemError, {{"sayı", number}});
  return FillText(kSystemErrorWithText,
                  {{"açıklama", status.description()}, {"sayı", number}});
}

std::string OutputsReport(const ToldFile& scale_file,
                          const ToldFile& plu_list) {
  const ToldFile* files[] = {&scale_file, &plu_list};
  const FileOutcome& scale = scale_file.outcome;
  const FileOutcome& list = plu_list.outcome;
  if (scale.status.ok() && list.status.ok()) return std::string();
  const std::string folder = FolderOf(scale_file.windows_path);
  // Merged only when both failed for a missing folder and both paths share one folder; with one
  // missing folder, each file gets its own line.
  if (scale.status.cause() == Status::Cause::kFolderMissing &&
      list.status.cause() == Status::Cause::kFolderMissing &&
      FolderOf(plu_list.windows_path) == folder) {
    return FillText(kFolderMissingMessage, {{"klasör", folder}});
  }
  // Neither target touched: each failed before it was moved, or was kept
  // back for the other's failure.
  bool unchanged = true;
  // A kNewFileLeft file counts as touched, because its target's old file no longer stands in
  // place.
  for (const ToldFile* file : files) {
    unchanged = unchanged && !file->outcome.status.ok() &&
                file->outcome.state != FileState::kNewFileLeft &&
                !Replaced(file->outcome);
  }
  // When the unchanged line is present it comes first, so every file line after it is preceded by
  // a newline; without it, only the second file's line is.
  std::string lines = unchanged ? kFilesUnchangedMessage : "";
  for (const ToldFile* file : files) {
    if (!lines.empty()) lines += "\n";
    const FileOutcome& outcome = file->outcome;
    // Status is tested before state, so any ok outcome reads as written, and the states below are
    // told only for failures.
    if (outcome.status.ok()) {
      lines += FillText(kWrittenMessage, {{"dosya", file->windows_path}});
    } else if (outcome.state == FileState::kFolderNotSynced) {
      lines += FillText(kNotDurableMessage,
                        {{"dosya", file->windows_path},
                         {"neden", ReasonWords(outcome.status)}});
    } else if (outcome.state == FileState::kKeptBack) {
      lines += FillText(kKeptBackMessage, {{"dosya", file->windows_path}});
    } else if (outcome.state == FileState::kNewFileLeft) {
      lines += FillText(kNewFileLeftMessage,
                        {{"dosya", file->windows_path},
                         {"neden", ReasonWords(outcome.status)},
                         {"yeni", TemporaryPathFor(file->windows_path)}});
    } else {
      lines += FillText(kWriteFailedMessage,
                        {{"dosya", file->windows_path},
                         {"neden", ReasonWords(outcome.status)}});
    }
  }
  // kFolderNotSynced counts as replaced, so two files that are both not durable give no
  // disagreement line, while one replaced file and one failed file do.
  if (Replaced(scale) != Replaced(list)) {
    lines += std::string("\n") + kFilesDisagree;
  }
  return lines;
}

std::string OutputsReport(const ExportFiles& files) {
  return OutputsReport(
      {files.scale_file().windows_path, files.scale_file().outcome()},
      {files.plu_list().windows_path, files.plu_list().outcome()});
}

bool Replaced(const FileOutcome& outcome) {
  return outcome.state == FileState::kReplaced ||
         outcome.state == FileState::kFolderNotSynced;
}

std::string CountLine(uint64_t scale_lines, uint64_t other_barcodes) {
  if (other_barcodes == 0) {
    return FillText(kCountLine, {{"sayı", std::to_string(scale_lines)}});
  }
  return FillText(kCountLineWithOthers,
                  {{"yazılan", std::to_string(scale_lines)},
                   {"diğer", std::to_string(other_barcodes)}});
}

std::string FitSections(const std::vector<std::string>& head,
                        const std::vector<ListedSection>& sections, size_t most,
                        const std::function<bool(const std::string&)>& fits) {
  std::string fixed;
  for (const std::string& paragraph : head) AddParagraph(paragraph, &fixed);
  // Tries from most downward, rebuilding from the fixed head on each pass. The listed == 0 test
  // returns before --listed could wrap the unsigned counter, so the last text is returned even
  // when fits rejects it.
  for (size_t listed = most;; --listed) {
    std::string text = fixed;
    for (const ListedSection& section : sections) {
      AddParagraph(section(listed), &text);
    }
    if (listed == 0 || fits(text)) return text;
  }
}

}  // namespace terazi
