/*
 * Tests LeftOutRows through Add, count and Report. They check which rows are counted, how each
 * pair of faults reads, and how many lines a report lists. They also check that a row's kept
 * characters give the same file lines and report as the whole name. Each case uses a fresh
 * LeftOutRows, because counts and kept lines only grow.
 */
#include "export/left_out.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/unicode.h"
#include "testing/test_lines.h"
#include "testing/test_rows.h"

namespace terazi {
namespace {

TEST(LeftOutRowsTest, NothingLeftOutGivesNoReport) {
  LeftOutRows rows;
  EXPECT_EQ(rows.Report(), "");
  // A row both files accept is ignored: the count stays 0 and Report still gives "" rather than a
  // bare heading.
  rows.Add(ProductRowOf("0001", "Çay"), LineFault::kNone, LineFault::kNone);
  EXPECT_EQ(rows.count(), 0u);
  EXPECT_EQ(rows.Report(), "");
}

// One row at a time: how its name, barcode and faults read in the list.
TEST(LeftOutRowsTest, OneRow) {
  // Fifty characters pass kShownNameChars (40), so the line shows 39 'A's followed by the "…" that
  // fills the 40th place.
  const std::string long_name(50, 'A');
  // When both faults are set, the scale's reason shows with no file note, even when the two faults
  // differ (kPriceNegative with kPriceTooLong reads "fiyat eksi").
  struct Case {
    const char* barcode;
    const char* name;
    LineFault scale;
    LineFault list;
    std::string line;
  } cases[] = {
      {"0001", "Çay", LineFault::kNoPrice, LineFault::kNoPrice,
       "Çay (barkod \"0001\"): fiyat yok"},
      {"0002", "Su", LineFault::kPriceNotNumber, LineFault::kPriceNotNumber,
       "Su (barkod \"0002\"): fiyat sayı değil"},
      {"12A4", "Tost", LineFault::kBarcodeNotNumber,
       LineFault::kBarcodeNotNumber,
       "Tost (barkod \"12A4\"): barkod sayı değil"},
      {"0003", "Et", LineFault::kPriceTooLong, LineFault::kNone,
       "Et (barkod \"0003\"): fiyat terazi alanına sığmıyor (yalnız "
       "TERAZI.txt dosyasında eksik)"},
      {"0003", "Et", LineFault::kPriceTooLong, LineFault::kPriceTooLong,
       "Et (barkod \"0003\"): fiyat terazi alanına sığmıyor"},
      {"0004", "İade", LineFault::kPriceNegative, LineFault::kNone,
       "İade (barkod \"0004\"): fiyat eksi (yalnız TERAZI.txt dosyasında "
       "eksik)"},
      {"0004", "İade", LineFault::kPriceNegative, LineFault::kPriceTooLong,
       "İade (barkod \"0004\"): fiyat eksi"},
      {"0005", "Et", LineFault::kNone, LineFault::kPriceTooLong,
       "Et (barkod \"0005\"): fiyat liste alanına sığmıyor (yalnız PLU "
       "LİSTE.txp dosyasında eksik)"},
      {"0006", nullptr, LineFault::kNoPrice, LineFault::kNoPrice,
       "(adsız) (barkod \"0006\"): fiyat yok"},
      {"0007", "", LineFault::kNoPrice, LineFault::kNoPrice,
       "(adsız) (barkod \"0007\"): fiyat yok"},
      // Control characters would break the message's lines or drive a
      // terminal; a long name is cut.
      {"1\t\n4", "Su\r\nŞişe\x1b[31m", LineFault::kBarcodeNotNumber,
       LineFault::kBarcodeNotNumber,
       "Su  Şişe [31m (barkod \"1  4\"): barkod sayı değil"},
      {"0008", long_name.c_str(), LineFault::kNoPrice, LineFault::kNoPrice,
       std::string(39, 'A') + "… (barkod \"0008\"): fiyat yok"},
  };
  for (const Case& c : cases) {
    LeftOutRows rows;
    // No spool is opened here, so only the count and the kept lines are checked.
    rows.Add(ProductRowOf(c.barcode, c.name), c.scale, c.list);
    EXPECT_EQ(rows.count(), 1u) << c.line;
    EXPECT_EQ(rows.Report(),
              "1 ürün terazi dosyalarına yazılamadı:\n" + c.line);
  }
}

// With less room on the screen fewer rows are listed; the heading's count
// stays, and the rest are counted.
TEST(LeftOutRowsTest, ListsFewerWhenAskedAndCountsTheRest) {
  LeftOutRows rows;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "Ürün " + std::to_string(i);
    rows.Add(ProductRowOf("0001", name.c_str()), LineFault::kNoPrice,
             LineFault::kNoPrice);
  }
  // The heading keeps the full 12 whatever number is listed.
  const std::string heading = "12 ürün terazi dosyalarına yazılamadı:";
  const std::string line = " (barkod \"0001\"): fiyat yok";
  // Listed 0 gives the heading and "ve 12 ürün daha." only. A listed of 30 is clamped to the ten
  // kept lines, so it equals the default report.
  const struct {
    size_t listed;
    std::string report;
  } cases[] = {
      {0, heading + "\nve 12 ürün daha."},
      {2,
       heading + "\nÜrün 0" + line + "\nÜrün 1" + line + "\nve 10 ürün daha."},
      {30, rows.Report()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rows.Report(c.listed), c.report) << c.listed;
  }
  EXPECT_EQ(rows.Report(10), rows.Report());
}

TEST(LeftOutRowsTest, ListsTheFirstTenAndCountsTheRest) {
  // With 10 rows all are listed and no "more" line follows; 11 adds "ve 1 ürün daha."; 2500 checks
  // that counting goes on past the ten kept lines.
  for (int n : {10, 11, 2500}) {
    LeftOutRows rows;
    std::string expected =
        std::to_string(n) + " ürün terazi dosyalarına yazılamadı:";
    for (int i = 0; i < n; ++i) {
      const std::string barcode = std::to_string(1000 + i % 9000);
      const std::string name = "Ürün " + std::to_string(i);
      rows.Add(ProductRowOf(barcode.c_str(), name.c_str()), LineFault::kNoPrice,
               LineFault::kNoPrice);
      if (i < 10) {
        expected += "\n" + name + " (barkod \"" + barcode + "\"): fiyat yok";
      }
    }
    // For 2500 rows this reads "ve 2490 ürün daha."
    if (n > 10) expected += "\nve " + std::to_string(n - 10) + " ürün daha.";
    EXPECT_EQ(rows.count(), static_cast<uint64_t>(n));
    EXPECT_EQ(rows.Report(), expected) << n << " rows";
  }
}

// A row holds only the first kKeptTextChars characters of a name; both
// lines and the list of rows left out read the same from them as from the
// whole name, at the bound and across it.
TEST(LeftOutRowsTest, KeptCharactersShowAsTheWholeName) {
  // The names sit around the bound k: one short, exactly at it, and one past it. Some put an emoji
  // or a tab at or across the bound, and some start with control characters or emoji that the
  // message cleans.
  const size_t k = kKeptTextChars;
  const std::u32string a(k, U'a');
  const std::u32string names[] = {
      a.substr(1),
      a,
      a + U"b",
      a.substr(1) + U"\U0001F355",
      a.substr(1) + U"\U0001F355x",
      a + U"\U0001F355",
      a.substr(1) + U"\t",
      a.substr(1) + U"\tz",
      U"\U0001F355\U0001F355\t\r\n" + a + a,
      U"\x01\x1F\x7F\x85" + a,
      std::u32string(3 * k, U'Ş'),
  };
  for (const std::u32string& name : names) {
    SCOPED_TRACE(U32ToUtf8(name));
    ProductRow whole = ProductRowOf("0001", "");
    // The name is built from the UTF-32 string, so the cut at k below is made in code points
    // before conversion to UTF-16.
    whole.name.text = U32ToUtf16(name);
    ProductRow kept = whole;
    // `kept` holds the first k code points of the name, as a row would keep them.
    kept.name.text = U32ToUtf16(name.substr(0, k));
    for (bool priced : {true, false}) {
      // A null price makes both lines fail, so the left-out reports are compared as well. A priced
      // row must give equal lines and no entry.
      whole.price_null = kept.price_null = !priced;
      whole.price = kept.price = "12.50";
      std::string lines[2][2];
      LeftOutRows left_out[2];
      const ProductRow* rows[2] = {&whole, &kept};
      for (int i = 0; i < 2; ++i) {
        // AppendLines writes the scale and PLU list lines and returns each file's fault, and these
        // go straight to Add.
        const LineFaults faults =
            AppendLines(*rows[i], &lines[i][0], &lines[i][1]);
        left_out[i].Add(*rows[i], faults.scale_line, faults.plu_list_line);
      }
      EXPECT_EQ(lines[0][0], lines[1][0]);
      EXPECT_EQ(lines[0][1], lines[1][1]);
      EXPECT_EQ(left_out[0].Report(), left_out[1].Report());
      // Only the unpriced row counts as left out.
      EXPECT_EQ(left_out[1].count(), priced ? 0u : 1u);
    }
  }
}

}  // namespace
}  // namespace terazi
