#include "export/row_walk.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "export/pipeline.h"
#include "export/records.h"
#include "platform/unicode.h"

namespace terazi {
namespace {

// Sets of rows on their way from the reading to the writing thread: enough
// that neither thread waits for the other often, the writing thread being
// woken when two of them are filled; few enough that memory stays flat
// (about 100 KB a set).
constexpr size_t kSets = 8;

// The scratch space of the line building, kept between rows.
struct Lines {
  // Where a line goes whose file takes no more bytes.
  LineBuffer scale_file;
  LineBuffer plu_list;
  NameCodePage names;
  // A copy of a row that is noted as left out or inexact, whose notes
  // take a row of their own.
  ProductRow row;
};

// A line with its line end takes no more than this.
constexpr size_t kLineRoom = sizeof(LineBuffer::bytes);

// Where the next line of `file` is built: in place after its bytes while
// it is being written, else in `scratch`.
LineAt LineIn(Output* file, LineBuffer* scratch) {
  char* const room = file->file->Room(kLineRoom);
  return LineAt{room != nullptr ? room : scratch->bytes};
}

// Ends the line built at `line` (an empty line when it was not built) and
// gives it to `file` unless its writing failed.
void AddLine(const LineAt& line, Output* file, const LineBuffer& scratch) {
  if (line.bytes == scratch.bytes) return;
  std::memcpy(line.bytes + line.size, kLineEnd, kLineEndSize);
  file->file->Added(line.size + kLineEndSize);
}

// Whether a barcode is kPluWidth characters long; one of as many units and
// no surrogate, nearly every barcode, without counting its characters.
bool HasPluWidth(std::u16string_view barcode) {
  if (barcode.size() == kPluWidth) {
    // No unit from U+8000 on, as in a barcode of digits, is no surrogate.
    uint64_t units;
    static_assert(sizeof units == kPluWidth * sizeof(char16_t), "4 units");
    std::memcpy(&units, barcode.data(), sizeof units);
    if ((units & 0x8000800080008000u) == 0) return true;
    unsigned surrogate = 0;
    for (size_t i = 0; i < kPluWidth; ++i) {
      surrogate |= (barcode[i] & 0xF800u) == 0xD800u;
    }
    if (!surrogate) return true;
  }
  return barcode.size() > kPluWidth && barcode.size() <= 2 * kPluWidth &&
         Utf16CodePoints(barcode) == kPluWidth;
}

// `changes`: the tally's, when it compares; else null.
void WriteRow(const ProductRowView& row, ExportFiles* files, Lines* lines,
              WalkTally* tally, ScaleChanges* changes) {
  if (row.barcode.null) return;
  if (!HasPluWidth(row.barcode.text)) {
    ++tally->other_barcodes;
    return;
  }
  LineAt scale = LineIn(&files->scale_file(), &lines->scale_file);
  LineAt list = LineIn(&files->plu_list(), &lines->plu_list);
  const LineFaults faults = BuildLines(row, &lines->names, &scale, &list);
  if (faults.scale_line != LineFault::kNone ||
      faults.plu_list_line != LineFault::kNone) {
    CopyRow(row, &lines->row);
    tally->left_out.Add(lines->row, faults.scale_line, faults.plu_list_line);
  } else {
    tally->clashes.Add(row, faults.plu, faults.hundredths, *faults.name);
  }
  if (!faults.name_exact) {
    CopyRow(row, &lines->row);
    tally->inexact_names.Add(lines->row);
  }
  if (faults.scale_line == LineFault::kNone) {
    ++tally->scale_lines;
    if (changes != nullptr) changes->AddNew(scale.line());
  }
  AddLine(scale, &files->scale_file(), lines->scale_file);
  AddLine(list, &files->plu_list(), lines->plu_list);
}

}  // namespace

Status WalkRows(RowSource* rows, ExportFiles* files, WalkTally* tally) {
  rows->MakeSets(kSets);
  // Without an old scale file there is nothing to compare the lines with.
  ScaleChanges* const changes =
      tally->changes.has_value() && tally->changes->comparing()
          ? &*tally->changes
          : nullptr;
  Lines lines;
  ProductRowView row;
  return Pipeline(kSets).Run(
      [&](size_t set, bool* last) { return rows->Fill(set, last); },
      [&](size_t set) {
        const size_t count = rows->Rows(set);
        for (size_t i = 0; i < count; ++i) {
          rows->Read(set, i, &row);
          WriteRow(row, files, &lines, tally, changes);
        }
        return Status();
      });
}

}  // namespace terazi
