// The row walk of an export run: the product's rows become the lines of the
// scale file and the PLU list, written into both files as the rows come.
#ifndef TERAZI_EXPORT_ROW_WALK_H_
#define TERAZI_EXPORT_ROW_WALK_H_

#include "export/left_out.h"
#include "export/output_files.h"
#include "export/plu_clash.h"
#include "platform/status.h"
#include "posdb/product_row.h"

namespace terazi {

// Where the walk's rows come from: the product query in a run.
class RowSource {
 public:
  virtual ~RowSource() = default;
  // Reads the next row into `*row`, which may hold an earlier row's
  // buffers; sets `*has_row` to false once the rows ran out.
  virtual Status Next(ProductRow* row, bool* has_row) = 0;
};

// Walks the rows and appends the lines of each row whose barcode is exactly
// 4 characters long to each file still being written; other rows have no
// lines. A line that cannot be built leaves an empty line in its place, and
// its row is noted in `left_out`; a row with both lines is noted in
// `clashes`. The rows are read on this thread (the
// connection's), the lines built and written on a second one, so that the
// two overlap; a failed read ends both and is returned. A file's failure is
// kept by its writer and ends only that file's writing. FinishOutputs
// (output_files.h) then puts the files in place.
Status WalkRows(RowSource* rows, ExportFiles* files, LeftOutRows* left_out,
                PluClashes* clashes);

}  // namespace terazi

#endif  // TERAZI_EXPORT_ROW_WALK_H_
