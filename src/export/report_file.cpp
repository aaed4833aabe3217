#include "export/report_file.h"

#include <utility>

#include "export/run_report.h"
#include "platform/file.h"
#include "texts/texts.h"

namespace terazi {
namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// `text`'s lines, each ended with CR LF.
std::string WithLineEnds(const std::string& text) {
  std::string lines;
  size_t from = 0;
  for (;;) {
    const size_t end = text.find('\n', from);
    lines.append(text, from, end == std::string::npos ? end : end - from);
    lines += kReportLineEnd;
    if (end == std::string::npos) return lines;
    from = end + 1;
  }
}

Status CopySpool(ScratchFile* spool, const ByteSink& take) {
  return spool->ReadAll(take);
}

}  // namespace

std::vector<ReportSection> ListSections(WalkTally* tally, unsigned code_page,
                                        bool scale_file_replaced) {
  std::vector<ReportSection> sections;
  const ScaleChanges* changes =
      scale_file_replaced && tally->changes.has_value() ? &*tally->changes
                                                        : nullptr;
  if (changes != nullptr && changes->count() > 0) {
    sections.push_back(
        {changes->Heading(),
         [changes](const ByteSink& take) { return changes->WriteLines(take); },
         ""});
  }
  LeftOutRows* left_out = &tally->left_out;
  if (left_out->count() > 0) {
    sections.push_back({left_out->Heading(),
                        [left_out](const ByteSink& take) {
                          return CopySpool(&left_out->spool(), take);
                        },
                        ""});
  }
  const PluClashes* clashes = &tally->clashes;
  if (clashes->count() > 0) {
    sections.push_back(
        {clashes->Heading(),
         [clashes](const ByteSink& take) { return clashes->WriteLines(take); },
         ""});
  }
  InexactNames* inexact = &tally->inexact_names;
  if (inexact->count() > 0) {
    sections.push_back({inexact->Heading(code_page),
                        [inexact](const ByteSink& take) {
                          return CopySpool(&inexact->spool(), take);
                        },
                        InexactNames::Action(code_page)});
  }
  return sections;
}

std::string ReportFirstLine(const std::tm& when, const std::string& headline) {
  char date[32];
  char time[32];
  std::strftime(date, sizeof date, "%d.%m.%Y", &when);
  std::strftime(time, sizeof time, "%H:%M:%S", &when);
  return FillText(kReportFirstLine,
                  {{"tarih", date}, {"saat", time}, {"başlık", headline}});
}

Status WriteReport(const std::string& first_line,
                   const std::vector<std::string>& head,
                   const std::vector<ReportSection>& sections,
                   const ByteSink& take) {
  std::string text = kByteOrderMark + WithLineEnds(first_line);
  for (size_t i = 0; i < head.size(); ++i) {
    std::string paragraph = head[i];
    if (i == 0) {
      // Its first line is the headline, on the first line already.
      const size_t end = paragraph.find('\n');
      if (end == std::string::npos) continue;
      paragraph.erase(0, end + 1);
    } else if (paragraph.empty()) {
      continue;
    } else {
      text += kReportLineEnd;
    }
    text += WithLineEnds(paragraph);
  }
  Status s = take(text);
  for (const ReportSection& section : sections) {
    if (!s.ok()) return s;
    s = take(kReportLineEnd + WithLineEnds(section.heading));
    if (s.ok()) s = section.items(take);
    if (s.ok() && !section.last.empty()) s = take(WithLineEnds(section.last));
  }
  return s;
}

bool ScaleFilesChanged(const ExportFiles& files) {
  for (const Output* output : {&files.scale_file(), &files.plu_list()}) {
    const FileOutcome outcome = output->outcome();
    if (Replaced(outcome) || outcome.state == FileState::kNewFileLeft) {
      return true;
    }
  }
  return false;
}

std::string PutReport(OutputFolder* folder, const char* windows_path,
                      const std::vector<std::string>& head,
                      const std::vector<ReportSection>& sections) {
  const std::string path = NativePath(windows_path);
  if (sections.empty()) {
    const Status s = folder->Remove(path);
    if (s.ok()) return "";
    return FillText(kReportNotRemoved,
                    {{"dosya", windows_path}, {"neden", ReasonWords(s)}});
  }
  const std::time_t now = std::time(nullptr);
  const std::tm when = *std::localtime(&now);
  const std::string& message = head.empty() ? std::string() : head.front();
  const std::string first_line =
      ReportFirstLine(when, message.substr(0, message.find('\n')));
  FileWriter& file = folder->Add(path);
  Status s = folder->Open();
  if (s.ok() && !file.writing()) s = file.status();
  if (s.ok()) {
    s = WriteReport(
        first_line, head, sections,
        [&file](std::string_view bytes) { return file.Append(bytes); });
  }
  // A report cut short is never put in place: its new file goes with the
  // folder.
  if (s.ok()) {
    folder->Commit();
    if (!Replaced(file.outcome())) s = file.status();
  }
  if (s.ok()) return FillText(kReportFileLine, {{"dosya", windows_path}});
  return FillText(kReportNotWritten,
                  {{"dosya", windows_path}, {"neden", ReasonWords(s)}});
}

}  // namespace terazi
