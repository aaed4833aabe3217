/*
 * Tests ScaleChanges by writing an old scale file into a scratch folder, reading it with ReadOld,
 * then feeding the new rows' lines through AddNew. The lines on both sides are built by
 * AppendLines, as an export run builds them, so a matching row gives a matching line. The checks
 * then read old(), Line(), count(), Heading() and the report from WriteLines. ReadOld has to come
 * before any AddNew, and AddNew is only called once comparing() is true.
 */
#include "export/scale_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/records.h"
#include "testing/test_files.h"
#include "testing/test_lines.h"
#include "testing/test_rows.h"

namespace terazi {
namespace {

// One product row as three C strings; the strings must outlive the Row, which is why the
// many-lines test keeps them in vectors that are never changed afterwards.
struct Row {
  const char* barcode;
  const char* name;
  const char* price;
};

// The scale file's lines of `rows` as the walk writes them: a line that
// cannot be built leaves an empty line.
std::vector<std::string> LinesOf(const std::vector<Row>& rows) {
  std::vector<std::string> lines;
  for (const Row& r : rows) {
    std::string scale, list;
    const LineFaults faults =
        AppendLines(ProductRowOf(r.barcode, r.name, r.price), &scale, &list);
    // A failed line is kept as an empty string so that the lines stay in step with the rows;
    // Compare skips it, and FileOf writes it as an empty line.
    lines.push_back(faults.scale_line == LineFault::kNone ? scale : "");
  }
  return lines;
}

// The scale file of `rows` as a run writes it.
std::string FileOf(const std::vector<Row>& rows) {
  std::string bytes;
  // Each line ends in CR LF and one more CR LF ends the file: two rows give "a\r\nb\r\n\r\n", and
  // no rows give "\r\n", which the "old file of no lines" case must still read as kRead.
  for (const std::string& line : LinesOf(rows)) bytes += line + "\r\n";
  return bytes + "\r\n";
}

// Used only in trace messages, so that a failing case shows its rows.
std::string Describe(const std::vector<Row>& rows) {
  std::string text;
  for (const Row& r : rows) {
    text += std::string("[") + r.barcode + " " + r.name + " " + r.price + "]";
  }
  return text;
}

// The comparison of an old file holding `old_bytes` with the lines of
// `rows`.
void Compare(const ScratchDir& dir, const std::string& old_bytes,
             const std::vector<Row>& rows, ScaleChanges* changes) {
  dir.Write("TERAZI.txt", old_bytes);
  changes->ReadOld(dir.Path("TERAZI.txt"));
  // With no usable old file, no new lines are fed in; the tests then expect an empty report and a
  // zero count.
  if (!changes->comparing()) return;
  for (const std::string& line : LinesOf(rows)) {
    if (!line.empty()) changes->AddNew(line);
  }
}

std::string ReportLines(const ScaleChanges& changes) {
  std::string text;
  // Appends each line exactly as it is handed over, so the expected reports include each line's
  // own CR LF; the callback always returns a default Status.
  const Status s = changes.WriteLines([&text](std::string_view line) {
    text.append(line);
    return Status();
  });
  // EXPECT rather than ASSERT, so that a failed write still returns the text gathered so far for
  // the caller's comparison.
  EXPECT_TRUE(s.ok()) << s.message();
  return text;
}

TEST(ScaleChangesTest, ComparesByPluCode) {
  const std::vector<Row> menu = {
      {"1001", "Ayran", "12.50"}, {"1002", "Kola", "10"}, {"0123", "Su", "5"}};
  struct Case {
    const char* what;
    std::vector<Row> old_rows;
    std::vector<Row> new_rows;
    const char* line;
    const char* report;  // the report's lines, CR LF after each
  };
  // Reports list price changes, then name changes, then new codes, then removed codes, each kind
  // in code order. A code with several lines is compared as a set, and a changed set is shown as
  // "Satırları değişti" with at most three prices before "…". One code can give both a price and a
  // name report line.
  const Case cases[] = {
      {"the same items in another order",
       menu,
       {menu[2], menu[0], menu[1]},
       "Terazi dosyası öncekiyle aynı: değişen fiyat, ad ya da PLU yok.",
       ""},
      {"a price",
       menu,
       {{"1001", "Ayran", "13"}, menu[1], menu[2]},
       "Önceki terazi dosyasına göre: 1 ürünün fiyatı değişti.",
       "Fiyatı değişti: PLU 1001 Ayran: 12,50 → 13,00\r\n"},
      {"a name",
       menu,
       {{"1001", "Ayran Büyük", "12.50"}, menu[1], menu[2]},
       "Önceki terazi dosyasına göre: 1 ürünün adı değişti.",
       "Adı değişti: PLU 1001: Ayran → Ayran Büyük\r\n"},
      {"a name and its price",
       menu,
       {{"1001", "Ayran Büyük", "13"}, menu[1], menu[2]},
       "Önceki terazi dosyasına göre: 1 ürünün fiyatı değişti, 1 ürünün adı "
       "değişti.",
       "Fiyatı değişti: PLU 1001 Ayran Büyük: 12,50 → 13,00\r\n"
       "Adı değişti: PLU 1001: Ayran → Ayran Büyük\r\n"},
      {"a new code and a removed one",
       menu,
       {menu[0], menu[2], {"0000", "Çay", "7.5"}},
       "Önceki terazi dosyasına göre: 1 yeni PLU, 1 PLU çıkarıldı.",
       "Yeni: PLU 0: Çay 7,50\r\nÇıkarıldı: PLU 1002: Kola 10,00\r\n"},
      {"everything, in the order of the codes within each kind",
       {{"1001", "Ayran", "12.50"},
        {"1002", "Kola", "10"},
        {"1003", "Su", "5"},
        {"1004", "Çay", "7"},
        {"1005", "Soda", "6"},
        {"1006", "Tost", "40"}},
       {{"1006", "Karışık Tost", "40"},
        {"1003", "Su", "6"},
        {"1002", "Kola", "11"},
        {"1001", "Ayran", "13"},
        {"1007", "Kahve", "30"}},
       "Önceki terazi dosyasına göre: 3 ürünün fiyatı değişti, 1 ürünün adı "
       "değişti, 1 yeni PLU, 2 PLU çıkarıldı.",
       "Fiyatı değişti: PLU 1001 Ayran: 12,50 → 13,00\r\n"
       "Fiyatı değişti: PLU 1002 Kola: 10,00 → 11,00\r\n"
       "Fiyatı değişti: PLU 1003 Su: 5,00 → 6,00\r\n"
       "Adı değişti: PLU 1006: Tost → Karışık Tost\r\n"
       "Yeni: PLU 1007: Kahve 30,00\r\n"
       "Çıkarıldı: PLU 1004: Çay 7,00\r\n"
       "Çıkarıldı: PLU 1005: Soda 6,00\r\n"},
      {"a name changed beyond the scale's 21 characters is not seen",
       {{"1001", "Izgara Köfte Porsiyon Büyük", "250"}},
       {{"1001", "Izgara Köfte Porsiyon Küçük", "250"}},
       "Terazi dosyası öncekiyle aynı: değişen fiyat, ad ya da PLU yok.",
       ""},
      {"a code's lines as a set: order and repetition aside",
       {{"1001", "İskender", "280"}, {"1001", "İskender", "395.50"}},
       {{"1001", "İskender", "395.50"},
        {"1001", "İskender", "280"},
        {"1001", "İskender", "395.50"}},
       "Terazi dosyası öncekiyle aynı: değişen fiyat, ad ya da PLU yok.",
       ""},
      {"a code's set of lines with a price changed",
       {{"1001", "İskender", "280"}, {"1001", "İskender", "395.50"}},
       {{"1001", "İskender", "280"}, {"1001", "İskender", "410"}},
       "Önceki terazi dosyasına göre: 1 ürünün fiyatı değişti.",
       "Satırları değişti: PLU 1001: İskender 280,00 / 395,50 → İskender "
       "280,00 / 410,00\r\n"},
      {"a code that got a second line",
       {{"1001", "Ayran", "12.50"}},
       {{"1001", "Ayran", "12.50"}, {"1001", "Ayran Büyük", "15"}},
       "Önceki terazi dosyasına göre: 1 ürünün fiyatı değişti, 1 ürünün adı "
       "değişti.",
       "Satırları değişti: PLU 1001: Ayran 12,50 → Ayran 12,50 / Ayran Büyük "
       "15,00\r\n"},
      {"the same names and prices paired anew count as prices",
       {{"1001", "Ayran", "10"}, {"1001", "Kola", "12"}},
       {{"1001", "Ayran", "12"}, {"1001", "Kola", "10"}},
       "Önceki terazi dosyasına göre: 1 ürünün fiyatı değişti.",
       "Satırları değişti: PLU 1001: Ayran 10,00 / Kola 12,00 → Ayran 12,00 "
       "/ Kola 10,00\r\n"},
      {"more than three lines of a code, in another order",
       {{"1001", "Pide", "10"},
        {"1001", "Pide", "11"},
        {"1001", "Pide", "12"},
        {"1001", "Pide", "13"}},
       {{"1001", "Pide", "13"},
        {"1001", "Pide", "12"},
        {"1001", "Pide", "11"},
        {"1001", "Pide", "10"}},
       "Terazi dosyası öncekiyle aynı: değişen fiyat, ad ya da PLU yok.",
       ""},
      {"more than three lines of a code, the fourth changed",
       {{"1001", "Pide", "10"},
        {"1001", "Pide", "11"},
        {"1001", "Pide", "12"},
        {"1001", "Pide", "13"}},
       {{"1001", "Pide", "10"},
        {"1001", "Pide", "11"},
        {"1001", "Pide", "12"},
        {"1001", "Pide", "14"}},
       "Önceki terazi dosyasına göre: 1 ürünün fiyatı değişti.",
       "Satırları değişti: PLU 1001: Pide 10,00 / 11,00 / 12,00 / … → Pide "
       "10,00 / 11,00 / 12,00 / …\r\n"},
      {"empty lines of failed rows are skipped",
       {{"1001", "Ayran", "12.50"}, {"1002", "Kola", "yok"}},
       {{"1001", "Ayran", "12.50"}},
       "Terazi dosyası öncekiyle aynı: değişen fiyat, ad ya da PLU yok.",
       ""},
      {"an old file of no lines",
       {},
       {{"1001", "Ayran", "12.50"}},
       "Önceki terazi dosyasına göre: 1 yeni PLU.",
       "Yeni: PLU 1001: Ayran 12,50\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + Describe(c.old_rows) + " -> " +
                 Describe(c.new_rows));
    ScratchDir dir;
    ScaleChanges changes;
    // A fresh folder and ScaleChanges for each case, so that no old file or counts carry over
    // between cases.
    Compare(dir, FileOf(c.old_rows), c.new_rows, &changes);
    EXPECT_EQ(changes.old(), ScaleChanges::Old::kRead);
    EXPECT_EQ(changes.Line(), c.line);
    EXPECT_EQ(ReportLines(changes), c.report);
    // Counts the expected report lines by their '\n'. Since one code can give two lines, count()
    // is tied to the report only by whether it is nonzero.
    const size_t items =
        std::count(c.report, c.report + strlen(c.report), '\n');
    EXPECT_EQ(changes.count() > 0, items > 0);
    if (items > 0) {
      // Checked only when there is a report, since the heading's number comes from count().
      EXPECT_EQ(changes.Heading(), "Önceki terazi dosyasına göre değişen " +
                                       std::to_string(changes.count()) +
                                       " PLU kodu:");
    }
  }
}

// Each case is an old file that must be refused as a whole, leaving no comparison, even when its
// first line is good.
TEST(ScaleChangesTest, OldFileThatIsNoScaleFileGivesNoComparison) {
  const std::string line = LinesOf({{"1001", "Ayran", "12.50"}})[0];
  std::string scale_line, plu_list;
  (void)AppendLines(ProductRowOf("1001", "Ayran", "12.50"), &scale_line,
                    &plu_list);
  // Overwrites strlen(bytes) bytes starting at offset `at`, keeping the line's length, so that a
  // case differs from a good line only there: with(3, "0123") replaces bytes 3 to 6.
  auto with = [&line](size_t at, const char* bytes) {
    std::string changed = line;
    changed.replace(at, strlen(bytes), bytes);
    return changed + "\r\n";
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a text", "Merhaba\r\n"},
      {"the PLU list", plu_list + "\r\n\r\n"},
      {"a line one byte short", line.substr(1) + "\r\n"},
      {"a line one byte long", line + " \r\n"},
      {"a line without its line end in the middle", line + line + "\r\n"},
      {"another prefix", with(0, "280")},
      {"a PLU code with a leading zero", with(3, "0123")},
      {"a PLU code with a space before it", with(3, " 123")},
      {"a PLU code that is no number", with(3, "12A ")},
      {"two PLU codes", with(32, "1002")},
      {"no gap", with(7, "x")},
      {"a price that is no number", with(36, "0000 250")},
      {"another end", with(44, "010000100005")},
      {"a good line, then a bad one", line + "\r\nMerhaba\r\n"},
      {"a last line without a line end that is none", line + "\r\nMerh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScaleChanges changes;
    // The new row's price differs from the old line's, so any comparison that did take place would
    // show up as a change; the zero count below proves none ran.
    Compare(dir, c.bytes, {{"1001", "Ayran", "13"}}, &changes);
    EXPECT_EQ(changes.old(), ScaleChanges::Old::kUnusable);
    EXPECT_FALSE(changes.comparing());
    EXPECT_EQ(changes.Line(),
              "Önceki terazi dosyası okunamadı; değişenler gösterilmedi.");
    EXPECT_EQ(changes.count(), 0u);
    EXPECT_EQ(ReportLines(changes), "");
  }
}

TEST(ScaleChangesTest, WhatStandsAtThePath) {
  ScratchDir dir;
  {
    SCOPED_TRACE("no old file: a first run tells nothing");
    ScaleChanges changes;
    // Nothing was written at this path, so the result is kMissing and the summary line stays
    // empty.
    changes.ReadOld(dir.Path("TERAZI.txt"));
    EXPECT_EQ(changes.old(), ScaleChanges::Old::kMissing);
    EXPECT_FALSE(changes.comparing());
    EXPECT_EQ(changes.Line(), "");
  }
  {
    SCOPED_TRACE("a folder");
    // A folder at the path is kUnusable rather than kMissing.
    std::filesystem::create_directory(std::filesystem::u8path(dir.Path("d")));
    ScaleChanges changes;
    changes.ReadOld(dir.Path("d"));
    EXPECT_EQ(changes.old(), ScaleChanges::Old::kUnusable);
  }
  {
    SCOPED_TRACE("larger than the bound, told by its size");
    // Written out, not grown by resize_file, which the 32-bit Windows
    // program was refused ("File too large") under the i386 emulator.
    {
      std::ofstream large(std::filesystem::u8path(dir.Path("large.txt")),
                          std::ios::binary);
      // Zero bytes in 1 MiB blocks, the last one cut short, until kMostOldScaleBytes + 1 bytes are
      // written; only the size matters here, not the content.
      const std::string block(1 << 20, '\0');
      unsigned long long left = kMostOldScaleBytes + 1;
      while (left > 0) {
        const size_t n =
            left < block.size() ? static_cast<size_t>(left) : block.size();
        large.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
      }
      // Stops here if the write fell short, since a smaller file would not test the bound.
      ASSERT_TRUE(large.good());
    }
    ScaleChanges changes;
    changes.ReadOld(dir.Path("large.txt"));
    EXPECT_EQ(changes.old(), ScaleChanges::Old::kUnusable);
  }
  {
    SCOPED_TRACE("a last line without a line end still counts");
    const std::string line = LinesOf({{"1001", "Ayran", "12.50"}})[0];
    ScaleChanges changes;
    // One line with no CR LF at all, equal to the new row, so it is read and shows no change.
    Compare(dir, line, {{"1001", "Ayran", "12.50"}}, &changes);
    EXPECT_EQ(changes.old(), ScaleChanges::Old::kRead);
    EXPECT_EQ(changes.count(), 0u);
  }
}

// The bound reaches beyond what a menu holds: a million items and more.
static_assert(kMostOldScaleBytes >= 1000001ULL * (kScaleLineWidth + 2),
              "a scale file of a million lines is compared");

// Ten thousand codes from "0000" to "9999", one line each, so that the old file is read in several
// pieces with lines cut between them.
TEST(ScaleChangesTest, LinesAcrossManyPiecesOfTheFile) {
  // Thousands of lines, so that the file comes in several pieces and lines
  // are cut between them; every code gets one line, the prices of some
  // change.
  std::vector<std::string> barcodes, names, old_prices, new_prices;
  for (int i = 0; i < 10000; ++i) {
    char barcode[8];
    std::snprintf(barcode, sizeof barcode, "%04d", i);
    barcodes.push_back(barcode);
    names.push_back("Ürün " + std::to_string(i));
    old_prices.push_back(std::to_string(i) + ".25");
    // Only indexes with i % 100 == 7 get a new price (7, 107, …, 9907), which is 100 codes: for i
    // = 107, "107.25" becomes "108.25".
    new_prices.push_back(std::to_string(i % 100 == 7 ? i + 1 : i) + ".25");
  }
  std::vector<Row> old_rows, new_rows;
  for (int i = 0; i < 10000; ++i) {
    // These pointers point into the vectors above, which are not changed after this point, so they
    // stay valid.
    old_rows.push_back(
        {barcodes[i].c_str(), names[i].c_str(), old_prices[i].c_str()});
    new_rows.push_back(
        {barcodes[i].c_str(), names[i].c_str(), new_prices[i].c_str()});
  }
  ScratchDir dir;
  ScaleChanges changes;
  Compare(dir, FileOf(old_rows), new_rows, &changes);
  // ASSERT, because the counts below mean nothing unless the old file was read.
  ASSERT_EQ(changes.old(), ScaleChanges::Old::kRead);
  EXPECT_EQ(changes.Line(),
            "Önceki terazi dosyasına göre: 100 ürünün fiyatı değişti.");
  EXPECT_EQ(changes.count(), 100u);
}

}  // namespace
}  // namespace terazi
