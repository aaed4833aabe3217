#include "export/row_walk.h"

#include <string>
#include <vector>

#include "export/pipeline.h"
#include "export/records.h"

namespace terazi {
namespace {

const char kLineEnd[] = "\r\n";

// Rows handed from the reading to the line building at a time, and how many
// such batches may be on their way: enough that neither thread waits for
// the other often, few enough that memory stays flat.
constexpr size_t kBatchRows = 256;
constexpr size_t kBatches = 4;

// Rows read from the source; the rows keep their buffers from batch to
// batch and the first `count` of them hold this batch.
struct RowBatch {
  std::vector<ProductRow> rows = std::vector<ProductRow>(kBatchRows);
  size_t count = 0;
};

// Fills `batch` with the source's next rows; sets `*last` once they ran out.
Status FillBatch(RowSource* source, RowBatch* batch, bool* last) {
  batch->count = 0;
  while (batch->count < batch->rows.size()) {
    bool has_row = false;
    Status s = source->Next(&batch->rows[batch->count], &has_row);
    if (!s.ok()) return s;
    if (!has_row) {
      *last = true;
      break;
    }
    ++batch->count;
  }
  return Status();
}

// Ends `line` and appends it to `file` unless its writing already failed.
void AppendLine(std::string* line, Output* file) {
  if (!file->file->writing()) return;
  *line += kLineEnd;
  // A failure is kept by the writer, which takes no more bytes.
  (void)file->file->Append(*line);
}

// The scratch space of the line building, kept between rows.
struct Lines {
  std::string scale_file;
  std::string plu_list;
};

// Rows the line building asks ahead for.
constexpr size_t kRowsAhead = 8;

// A row's texts were last written by the reading thread, on another core:
// asked for a few rows ahead, they are here by the time the row is built.
void FetchAhead(const ProductRow& row) {
  __builtin_prefetch(row.barcode.text.data());
  __builtin_prefetch(row.name.text.data());
}

void WriteRow(const ProductRow& row, ExportFiles* files, Lines* lines,
              LeftOutRows* left_out, PluClashes* clashes) {
  if (row.barcode.null || row.barcode.text.size() != kPluWidth) return;
  lines->scale_file.clear();
  lines->plu_list.clear();
  const LineFaults faults =
      BuildLines(row, &lines->scale_file, &lines->plu_list);
  if (faults.scale_line != LineFault::kNone ||
      faults.plu_list_line != LineFault::kNone) {
    left_out->Add(row, faults.scale_line, faults.plu_list_line);
  } else {
    clashes->Add(row, lines->scale_file, lines->plu_list);
  }
  AppendLine(&lines->scale_file, &files->scale_file());
  AppendLine(&lines->plu_list, &files->plu_list());
}

}  // namespace

Status WalkRows(RowSource* rows, ExportFiles* files, LeftOutRows* left_out,
                PluClashes* clashes) {
  std::vector<RowBatch> batches(kBatches);
  Lines lines;
  return Pipeline(kBatches).Run(
      [&](size_t slot, bool* last) {
        return FillBatch(rows, &batches[slot], last);
      },
      [&](size_t slot) {
        const RowBatch& batch = batches[slot];
        for (size_t i = 0; i < batch.count; ++i) {
          if (i + kRowsAhead < batch.count) {
            FetchAhead(batch.rows[i + kRowsAhead]);
          }
          WriteRow(batch.rows[i], files, &lines, left_out, clashes);
        }
        return Status();
      });
}

}  // namespace terazi
