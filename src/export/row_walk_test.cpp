#include "export/row_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/records.h"
#include "testing/test_files.h"
#include "testing/test_rows.h"

namespace terazi {
namespace {

// Hands out `rows`, then fails with `failure` when it is set, else ends.
class ListedRows : public RowSource {
 public:
  explicit ListedRows(std::vector<ProductRow> rows, Status failure = Status())
      : rows_(std::move(rows)), failure_(std::move(failure)) {}

  Status Next(ProductRow* row, bool* has_row) override {
    if (next_ == rows_.size()) {
      *has_row = false;
      return failure_;
    }
    *row = rows_[next_++];
    *has_row = true;
    return Status();
  }

 private:
  std::vector<ProductRow> rows_;
  Status failure_;
  size_t next_ = 0;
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
    if (row.barcode.null || row.barcode.text.size() != kPluWidth) continue;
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
// alone, and its row is listed once.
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
  };
  ExportFiles files(scale_path_.c_str(), list_path_.c_str());
  ASSERT_FALSE(OpenExportFiles(&files));
  ListedRows source(rows);
  LeftOutRows left_out;
  PluClashes clashes;
  ASSERT_TRUE(WalkRows(&source, &files, &left_out, &clashes).ok());
  (void)FinishOutputs(&files);
  EXPECT_TRUE(files.scale_file().outcome.status.ok())
      << files.scale_file().outcome.status.message();
  EXPECT_TRUE(files.plu_list().outcome.status.ok())
      << files.plu_list().outcome.status.message();

  const Expected expected = ExpectedFiles(rows);
  EXPECT_EQ(dir_.Read("TERAZI.txt"), expected.scale_file);
  EXPECT_EQ(dir_.Read("PLU LİSTE.txp"), expected.plu_list);
  EXPECT_NE(expected.scale_file, expected.plu_list);
  EXPECT_EQ(left_out.count(), 3u);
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
  ASSERT_TRUE(WalkRows(&source, &files, &left_out, &clashes).ok());
  (void)FinishOutputs(&files);

  const Expected expected = ExpectedFiles(rows);
  EXPECT_EQ(dir_.Read("TERAZI.txt"), expected.scale_file);
  EXPECT_EQ(dir_.Read("PLU LİSTE.txp"), expected.plu_list);
  EXPECT_EQ(left_out.count(), 0u);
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
    const Status s = WalkRows(&source, &files, &left_out, &clashes);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.message(), "fetch failed");
  }
  EXPECT_EQ(dir_.Read("TERAZI.txt"), "old scale\r\n");
  EXPECT_EQ(dir_.Read("PLU LİSTE.txp"), "old list\r\n");
  EXPECT_EQ(dir_.EntryCount(), 2);
}

// A file that cannot be opened keeps its error; the other one is written and
// put in place all the same.
TEST_F(RowWalkTest, OneFileFailingLeavesTheOtherWritten) {
  const std::string missing_folder_list = dir_.Path("yok/PLU LİSTE.txp");
  const std::vector<ProductRow> rows = {ProductRowOf("0001", "Çay", "12.50")};
  ExportFiles files(scale_path_.c_str(), missing_folder_list.c_str());
  ASSERT_FALSE(OpenExportFiles(&files));
  EXPECT_FALSE(files.plu_list().file->status().ok());
  ListedRows source(rows);
  LeftOutRows left_out;
  PluClashes clashes;
  ASSERT_TRUE(WalkRows(&source, &files, &left_out, &clashes).ok());
  (void)FinishOutputs(&files);
  EXPECT_TRUE(files.scale_file().outcome.status.ok())
      << files.scale_file().outcome.status.message();
  EXPECT_FALSE(files.plu_list().outcome.status.ok());
  EXPECT_EQ(dir_.Read("TERAZI.txt"), ExpectedFiles(rows).scale_file);
  EXPECT_EQ(dir_.EntryCount(), 1);
}

}  // namespace
}  // namespace terazi
