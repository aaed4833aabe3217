// The row walk of an export run: the product's rows become the lines of the
// scale file and the PLU list, written into both files as the rows come.
#ifndef TERAZI_EXPORT_ROW_WALK_H_
#define TERAZI_EXPORT_ROW_WALK_H_

#include <cstdint>

#include "export/left_out.h"
#include "export/output_files.h"
#include "export/plu_clash.h"
#include "platform/status.h"
#include "posdb/product_row.h"

namespace terazi {

// The export's two files by name. FinishOutputs (output_files.h) takes them
// together, in this order.
struct ExportFiles {
  ExportFiles(const char* scale_file_path, const char* plu_list_path)
      : outputs{Output(scale_file_path), Output(plu_list_path)} {}

  Output& scale_file() { return outputs[0]; }
  Output& plu_list() { return outputs[1]; }

  Output outputs[2];

  // What the walk counted for the message: the scale file's lines that were
  // built (an empty line in a failed line's place is not one), and the rows
  // whose barcode is not 4 characters long, which have no lines.
  uint64_t scale_lines = 0;
  uint64_t other_barcodes = 0;
};

// Where the walk's rows come from: the product query in a run.
class RowSource {
 public:
  virtual ~RowSource() = default;
  // Reads the next row into `*row`, which may hold an earlier row's
  // buffers; sets `*has_row` to false once the rows ran out.
  virtual Status Next(ProductRow* row, bool* has_row) = 0;
};

// Opens both files' new files. A file that cannot be opened keeps its error
// for the report after the walk, and the other file is still written.
// Returns true when another run is replacing files in their folder: then
// nothing is to be written.
bool OpenExportFiles(ExportFiles* files);

// Walks the rows and appends the lines of each row whose barcode is exactly
// 4 characters long to each file still being written; other rows have no
// lines. A line that cannot be built leaves an empty line in its place, and
// its row is noted in `left_out`; a row with both lines is noted in
// `clashes`. The rows are read on this thread (the
// connection's), the lines built and written on a second one, so that the
// two overlap; a failed read ends both and is returned. A file's failure is
// kept in its `status` and ends only that file's writing. FinishOutputs then
// puts the files in place.
Status WalkRows(RowSource* rows, ExportFiles* files, LeftOutRows* left_out,
                PluClashes* clashes);

}  // namespace terazi

#endif  // TERAZI_EXPORT_ROW_WALK_H_
