#include "export/row_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/records.h"
#include "testing/test_files.h"
#include "testing/test_rows.h"

namespace terazi {
namespace {

// Hands out `rows` in sets of up to kSetRows, then fails with `failure`
// when it is set, else ends.
class ListedRows : public RowSource {
 public:
  static constexpr size_t kSetRows = 256;

  explicit ListedRows(std::vector<ProductRow> rows, Status failure = Status())
      : rows_(std::move(rows)), failure_(std::move(failure)) {}

  void MakeSets(size_t sets) override { sets_.resize(sets); }
  Status Fill(size_t set, bool* last) override {
    sets_[set].clear();
    while (next_ < rows_.size() && sets_[set].size() < kSetRows) {
      sets_[set].push_back(rows_[next_++]);
    }
    if (next_ == rows_.size()) {
      *last = true;
      return failure_;
    }
    return Status();
  }
  size_t Rows(size_t set) const override { return sets_[set].size(); }
  void Read(size_t set, size_t index, ProductRow* row) const override {
    *row = sets_[set][index];
  }

 private:
  std::vector<ProductRow> rows_;
  Status failure_;
  size_t next_ = 0;
  std::vector<std::vector<ProductRow>> sets_;
};

// What the two files hold after a walk over `rows`: each exported row's line
// (an empty one where it cannot be built) with its line end, and one more
// line end.
struct Expected {
  std::string scale_file;
  std::string plu_list;
};
Expected ExpectedFiles(const std::vector<ProductRow>& rows) {
  Expected expected;
  for (const ProductRow& row : rows) {
    if (row.barcode.null || Utf16CodePoints(row.barcode.text) != kPluWidth)
      continue;
    std::string scale, list;
    const LineFaults faults = BuildLines(row, &scale, &list);
    if (faults.scale_line != LineFault::kNone) scale.clear();
    if (faults.plu_list_line != LineFault::kNone) list.clear();
    expected.scale_file += scale + "\r\n";
    expected.plu_list += list + "\r\n";
  }
  expected.scale_file += "\r\n";
  expected.plu_list += "\r\n";
  return expected;
}

class RowWalkTest : public ::testing::Test {
 protected:
  RowWalkTest()
      : scale_path_(dir_.Path("TERAZI.txt")),
        list_path_(dir_.Path("PLU LİSTE.txp")) {}

  ScratchDir dir_;
  const std::string scale_path_;
  const std::string list_path_;
};

// Each file gets its own line of every row with a 4-character barcode, in the
// rows' order; a line that cannot be built is an empty line in its file
// alone, and its row is listed once. A name written with a letter the code
// page lacks is noted when a line holds it.
TEST_F(RowWalkTest, WritesEachFileItsOwnLines) {
  const std::vector<ProductRow> rows = {
      ProductRowOf("0001", "Çay", "12.50"),
      ProductRowOf("123", "Üç karakter", "1"),
      ProductRowOf(nullptr, "Barkodsuz", "1"),
      ProductRowOf("0002", "Pahalı",
                   "1000000"),  // too long for the scale's field
      ProductRowOf("12A4", "Harfli", "3"),
      ProductRowOf("0003", "Fiyatsız", nullptr),
      ProductRowOf("12345", "Beş karakter", "1"),
      ProductRowOf("0040", "Su", "0.125"),
      ProductRowOf("0050", "Pizza \U0001F355", "5"),
      // In the PLU list only, whose price field is the wider.
      ProductRowOf("0051", "Şiş 串", "1000000"),
      ProductRowOf("12B4", "Yazılmayan 串", "1"),  // in neither file
  };
  ExportFiles files(scale_path_.c_str(), list_path_.c_str());
  ASSERT_FALSE(OpenExportFiles(&files));
  ListedRows source(rows);
  LeftOutRows left_out;
  PluClashes clashes;
  InexactNames inexact;
  ASSERT_TRUE(WalkRows(&source, &files, &left_out, &clashes, &inexact).ok());
  (void)FinishOutputs(&files);
  EXPECT_TRUE(files.scale_file().outcome.status.ok())
      << files.scale_file().outcome.status.message();
  EXPECT_TRUE(files.plu_list().outcome.status.ok())
      << files.plu_list().outcome.status.message();

  const Expected expected = ExpectedFiles(rows);
  EXPECT_EQ(dir_.Read("TERAZI.txt"), expected.scale_file);
  EXPECT_EQ(dir_.Read("PLU LİSTE.txp"), expected.plu_list);
  EXPECT_NE(expected.scale_file, expected.plu_list);
  EXPECT_EQ(left_out.count(), 5u);
  EXPECT_EQ(inexact.count(), 2u);
  // 0001, 0040 and 0050 reach the scale; 123 and 12345 are never exported,
  // and a null barcode is none of them (the query gives none).
  EXPECT_EQ(files.scale_lines, 3u);
  EXPECT_EQ(files.other_barcodes, 2u);
  EXPECT_EQ(dir_.EntryCount(), 2);
}

// Many batches of rows, handed between the threads, keep their order.
TEST_F(RowWalkTest, KeepsTheOrderOfManyRows) {
  std::vector<ProductRow> rows;
  for (int i = 0; i < 3000; ++i) {
    const std::string barcode = std::to_string(1000 + i % 9000);
    const std::string price = std::to_string(i) + ".25";
    rows.push_back(ProductRowOf(barcode.c_str(), "Ürün", price.c_str()));
  }
  ExportFiles files(scale_path_.c_str(), list_path_.c_str());
  ASSERT_FALSE(OpenExportFiles(&files));
  ListedRows source(rows);
  LeftOutRows left_out;
  PluClashes clashes;
  InexactNames inexact;
  ASSERT_TRUE(WalkRows(&source, &files, &left_out, &clashes, &inexact).ok());
  (void)FinishOutputs(&files);

  const Expected expected = ExpectedFiles(rows);
  EXPECT_EQ(dir_.Read("TERAZI.txt"), expected.scale_file);
  EXPECT_EQ(dir_.Read("PLU LİSTE.txp"), expected.plu_list);
  EXPECT_EQ(left_out.count(), 0u);
  EXPECT_EQ(files.scale_lines, 3000u);
  EXPECT_EQ(files.other_barcodes, 0u);
}

// A failed read ends the walk with its status; the files not put in place
// keep what they held and no new file stays behind.
TEST_F(RowWalkTest, AFailedReadLeavesTheFiles) {
  dir_.Write("TERAZI.txt", "old scale\r\n");
  dir_.Write("PLU LİSTE.txp", "old list\r\n");
  std::vector<ProductRow> rows(700, ProductRowOf("0001", "Çay", "1"));
  {
    ExportFiles files(scale_path_.c_str(), list_path_.c_str());
    ASSERT_FALSE(OpenExportFiles(&files));
    ListedRows source(rows, Status::Error("fetch failed"));
    LeftOutRows left_out;
    PluClashes clashes;
    InexactNames inexact;
    const Status s = WalkRows(&source, &files, &left_out, &clashes, &inexact);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.message(), "fetch failed");
  }
  EXPECT_EQ(dir_.Read("TERAZI.txt"), "old scale\r\n");
  EXPECT_EQ(dir_.Read("PLU LİSTE.txp"), "old list\r\n");
  EXPECT_EQ(dir_.EntryCount(), 2);
}

// A file that cannot be opened keeps its error; the other one is written and
// put in place all the same.
// A file that cannot be opened: the walk still writes the other one's new
// file, and at the end neither target is replaced.
TEST_F(RowWalkTest, OneFileFailingLeavesBothAsTheyWere) {
  const std::string missing_folder_list = dir_.Path("yok/PLU LİSTE.txp");
  const std::vector<ProductRow> rows = {ProductRowOf("0001", "Çay", "12.50")};
  dir_.Write("TERAZI.txt", "old scale");
  ExportFiles files(scale_path_.c_str(), missing_folder_list.c_str());
  ASSERT_FALSE(OpenExportFiles(&files));
  EXPECT_FALSE(files.plu_list().file->status().ok());
  ListedRows source(rows);
  LeftOutRows left_out;
  PluClashes clashes;
  InexactNames inexact;
  ASSERT_TRUE(WalkRows(&source, &files, &left_out, &clashes, &inexact).ok());
  EXPECT_TRUE(files.scale_file().file->writing());
  (void)FinishOutputs(&files);
  EXPECT_EQ(files.scale_file().outcome.state, FileState::kKeptBack)
      << files.scale_file().outcome.status.message();
  EXPECT_EQ(files.plu_list().outcome.state, FileState::kFailed);
  EXPECT_EQ(dir_.Read("TERAZI.txt"), "old scale");
  EXPECT_EQ(dir_.EntryCount(), 1);
}

}  // namespace
}  // namespace terazi
