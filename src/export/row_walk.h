// The row walk of an export run: the product's rows become the lines of the
// scale file and the PLU list, written into both files as the rows come.
#ifndef TERAZI_EXPORT_ROW_WALK_H_
#define TERAZI_EXPORT_ROW_WALK_H_

#include <cstddef>
#include <vector>

#include "export/output_files.h"
#include "export/walk_tally.h"
#include "platform/status.h"
#include "posdb/product_query.h"
#include "posdb/product_row.h"

namespace terazi {

// Where the walk's rows come from, in sets of rows that take turns: a set
// is filled on the reading thread and then read out on the writing thread,
// never both at once.
class RowSource {
 public:
  virtual ~RowSource() = default;
  // Makes `sets` sets, numbered from 0, before the walk starts.
  virtual void MakeSets(size_t sets) = 0;
  // Fills set `set` with the next rows; sets `*last` once the rows ran out
  // (the set may then be empty).
  virtual Status Fill(size_t set, bool* last) = 0;
  // How many rows the filled set `set` holds.
  virtual size_t Rows(size_t set) const = 0;
  // Views row `index` of set `set` in `*row`, valid until the set is filled
  // again.
  virtual void Read(size_t set, size_t index, ProductRowView* row) const = 0;
};

// The product query's rows, one fetch a set: the reading thread only
// fetches, and the values are read out of the driver's buffers on the
// writing thread.
class QueryRows : public RowSource {
 public:
  // `query` is open and outlives this.
  explicit QueryRows(ProductQuery* query) : query_(query) {}
  void MakeSets(size_t sets) override { sets_.resize(sets); }
  Status Fill(size_t set, bool* last) override {
    return query_->Fetch(&sets_[set], last);
  }
  size_t Rows(size_t set) const override { return sets_[set].size(); }
  void Read(size_t set, size_t index, ProductRowView* row) const override {
    sets_[set].Read(index, row);
  }

 private:
  ProductQuery* query_;
  std::vector<FetchedRows> sets_;
};

// Walks the rows and appends the lines of each row whose barcode is exactly
// 4 characters long to each file still being written; other rows have no
// lines. A line that cannot be built leaves an empty line in its place. What
// the walk counts and lists goes into `tally` (WalkTally), the scale changes
// only when it holds them. The rows are fetched on this thread (the
// connection's) and everything else is done on a second one, so that the
// two overlap; a failed read ends both and is returned. A file's failure is
// kept by its writer and ends only that file's writing. CommitExportFiles
// (output_files.h) then puts the files in place.
Status WalkRows(RowSource* rows, ExportFiles* files, WalkTally* tally);

}  // namespace terazi

#endif  // TERAZI_EXPORT_ROW_WALK_H_
