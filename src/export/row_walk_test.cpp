#include "export/row_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  void Read(size_t set, size_t index, ProductRowView* row) const override {
    *row = ViewOf(sets_[set][index]);
  }

 private:
  std::vector<ProductRow> rows_;
  Status failure_;
  size_t next_ = 0;
  std::vector<std::vector<ProductRow>> sets_;
};

// The PLU list line's fields after the price, as the scale's program reads
// them.
const char kListTail[] =
    "\t4\t27\t 0.000\t14\t0\t 0.000\t5\t0\t0\t0\t0\t0\t0\t\t0";

// A file's bytes: each line with its line end, and one more line end.
std::string FileOf(const std::vector<std::string>& lines) {
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  return file + "\r\n";
}

class RowWalkTest : public ::testing::Test {
 protected:
  RowWalkTest()
      : scale_path_(dir_.Path("TERAZI.txt")),
        list_path_(dir_.Path("PLU LİSTE.txp")) {}

  // Opens `files` and walks `source` into them; the test's one walk, whose
  // counts and lists are tally_.
  Status Walk(ExportFiles* files, RowSource* source) {
    EXPECT_EQ(OpenExportFiles(files), OpenResult::kOpened);
    return WalkRows(source, files, &tally_);
  }

  ScratchDir dir_;
  const std::string scale_path_;
  const std::string list_path_;
  WalkTally tally_;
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
  ListedRows source(rows);
  ASSERT_TRUE(Walk(&files, &source).ok());
  CommitExportFiles(&files);
  EXPECT_TRUE(files.scale_file().outcome().status.ok())
      << files.scale_file().outcome().status.message();
  EXPECT_TRUE(files.plu_list().outcome().status.ok())
      << files.plu_list().outcome().status.message();

  // Windows-1254 bytes, in octal: \307 Ç, \336 Ş, \376 ş, \375 ı; a letter
  // the code page lacks is '?'. An empty line stands where a line was not
  // built.
  EXPECT_EQ(dir_.Read("TERAZI.txt"),
            FileOf({
                "2701       \307ay                  1   00001250010000100004",
                "",  // 0002: 1000000 does not fit the scale's price field
                "",  // 12A4
                "",  // 0003: no price
                "27040      Su                   40  00000013010000100004",
                "27050      Pizza ?              50  00000500010000100004",
                "",  // 0051: as 0002
                "",  // 12B4
            }));
  EXPECT_EQ(
      dir_.Read("PLU LİSTE.txp"),
      FileOf({
          std::string("0\t\307ay\t0\t1   \t7\t1250") + kListTail,
          std::string("0\tPahal\375\t0\t2   \t7\t100000000") + kListTail,
          "",
          "",
          std::string("0\tSu\t0\t40  \t7\t13") + kListTail,
          std::string("0\tPizza ?\t0\t50  \t7\t500") + kListTail,
          std::string("0\t\336i\376 ?\t0\t51  \t7\t100000000") + kListTail,
          "",
      }));
  EXPECT_EQ(tally_.left_out.count(), 5u);
  EXPECT_EQ(tally_.inexact_names.count(), 2u);
  // 0001, 0040 and 0050 reach the scale; 123 and 12345 are never exported,
  // and a null barcode is none of them (the query gives none).
  EXPECT_EQ(tally_.scale_lines, 3u);
  EXPECT_EQ(tally_.other_barcodes, 2u);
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
  ListedRows source(rows);
  ASSERT_TRUE(Walk(&files, &source).ok());
  CommitExportFiles(&files);

  // Row i: PLU code 1000 + i (i < 9000), "Ürün" (\334 r \374 n in
  // Windows-1254) and i * 100 + 25 hundredths, written out here on their own.
  std::vector<std::string> scale_lines;
  std::vector<std::string> list_lines;
  for (int i = 0; i < 3000; ++i) {
    const std::string plu = std::to_string(1000 + i);
    const std::string cents = std::to_string(i * 100 + 25);
    scale_lines.push_back(
        "270" + plu + "    \334r\374n" + std::string(17, ' ') + plu +
        std::string(8 - cents.size(), '0') + cents + "010000100004");
    list_lines.push_back("0\t\334r\374n\t0\t" + plu + "\t7\t" + cents +
                         kListTail);
  }
  EXPECT_EQ(dir_.Read("TERAZI.txt"), FileOf(scale_lines));
  EXPECT_EQ(dir_.Read("PLU LİSTE.txp"), FileOf(list_lines));
  EXPECT_EQ(tally_.left_out.count(), 0u);
  EXPECT_EQ(tally_.scale_lines, 3000u);
  EXPECT_EQ(tally_.other_barcodes, 0u);
}

// A failed read ends the walk with its status; the files not put in place
// keep what they held and no new file stays behind.
TEST_F(RowWalkTest, AFailedReadLeavesTheFiles) {
  dir_.Write("TERAZI.txt", "old scale\r\n");
  dir_.Write("PLU LİSTE.txp", "old list\r\n");
  std::vector<ProductRow> rows(700, ProductRowOf("0001", "Çay", "1"));
  {
    ExportFiles files(scale_path_.c_str(), list_path_.c_str());
    ListedRows source(rows, Status::Error("fetch failed"));
    const Status s = Walk(&files, &source);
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
  ListedRows source(rows);
  ASSERT_TRUE(Walk(&files, &source).ok());
  EXPECT_FALSE(files.plu_list().file->status().ok());
  EXPECT_TRUE(files.scale_file().file->writing());
  CommitExportFiles(&files);
  EXPECT_EQ(files.scale_file().outcome().state, FileState::kKeptBack)
      << files.scale_file().outcome().status.message();
  EXPECT_EQ(files.plu_list().outcome().state, FileState::kFailed);
  EXPECT_EQ(dir_.Read("TERAZI.txt"), "old scale");
  EXPECT_EQ(dir_.EntryCount(), 1);
}

}  // namespace
}  // namespace terazi
