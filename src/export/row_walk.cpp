#include "export/row_walk.h"

#include <string>

#include "export/pipeline.h"
#include "export/records.h"
#include "platform/unicode.h"

namespace terazi {
namespace {

const char kLineEnd[] = "\r\n";
static_assert(sizeof kLineEnd - 1 == 2, "line buffers have room for two");

// Sets of rows on their way from the reading to the writing thread: enough
// that neither thread waits for the other often, the writing thread being
// woken when two of them are filled; few enough that memory stays flat
// (about 100 KB a set).
constexpr size_t kSets = 8;

// Ends `line` and appends it to `file` unless its writing already failed; a
// line that was not built leaves an empty line.
void AppendLine(LineBuffer* line, Output* file) {
  if (!file->file->writing()) return;
  line->bytes[line->size] = kLineEnd[0];
  line->bytes[line->size + 1] = kLineEnd[1];
  // A failure is kept by the writer, which takes no more bytes.
  (void)file->file->Append(std::string_view(line->bytes, line->size + 2));
}

// The scratch space of the line building, kept between rows.
struct Lines {
  LineBuffer scale_file;
  LineBuffer plu_list;
};

void WriteRow(const ProductRow& row, ExportFiles* files, Lines* lines,
              LeftOutRows* left_out, PluClashes* clashes,
              InexactNames* inexact) {
  if (row.barcode.null) return;
  if (Utf16CodePoints(row.barcode.text) != kPluWidth) {
    ++files->other_barcodes;
    return;
  }
  const LineFaults faults =
      BuildLines(row, &lines->scale_file, &lines->plu_list);
  if (faults.scale_line != LineFault::kNone ||
      faults.plu_list_line != LineFault::kNone) {
    left_out->Add(row, faults.scale_line, faults.plu_list_line);
  } else {
    clashes->Add(row, lines->scale_file.line(), lines->plu_list.line());
  }
  if (!faults.name_exact) inexact->Add(row);
  if (faults.scale_line == LineFault::kNone) ++files->scale_lines;
  AppendLine(&lines->scale_file, &files->scale_file());
  AppendLine(&lines->plu_list, &files->plu_list());
}

}  // namespace

Status WalkRows(RowSource* rows, ExportFiles* files, LeftOutRows* left_out,
                PluClashes* clashes, InexactNames* inexact) {
  rows->MakeSets(kSets);
  Lines lines;
  ProductRow row;
  return Pipeline(kSets).Run(
      [&](size_t set, bool* last) { return rows->Fill(set, last); },
      [&](size_t set) {
        const size_t count = rows->Rows(set);
        for (size_t i = 0; i < count; ++i) {
          rows->Read(set, i, &row);
          WriteRow(row, files, &lines, left_out, clashes, inexact);
        }
        return Status();
      });
}

}  // namespace terazi
