#include "export/plu_clash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/records.h"
#include "testing/test_lines.h"
#include "testing/test_rows.h"

namespace terazi {
namespace {

struct Row {
  const char* barcode;
  const char* name;  // nullptr for NULL
  const char* price;
};

// The rows as the row walk hands them over: only those whose two lines were
// built.
std::string ReportOf(const std::vector<Row>& rows, size_t* count = nullptr) {
  PluClashes clashes;
  for (const Row& r : rows) {
    const ProductRow row = ProductRowOf(r.barcode, r.name, r.price);
    std::string scale, list;
    const LineFaults faults = AppendLines(row, &scale, &list);
    if (faults.scale_line == LineFault::kNone &&
        faults.plu_list_line == LineFault::kNone) {
      clashes.Add(row, scale, list);
    }
  }
  if (count != nullptr) *count = clashes.count();
  return clashes.Report();
}

std::string Describe(const std::vector<Row>& rows) {
  std::string text;
  for (const Row& r : rows) {
    text += std::string("[") + r.barcode + " " + (r.name ? r.name : "NULL") +
            " " + r.price + "]";
  }
  return text;
}

const char kHeading[] =
    " PLU kodu terazi dosyalarında birden çok fiyatla ya da adla var. Terazi "
    "bir PLU kodu için bunlardan yalnız birini tutar; etikete yanlış fiyat "
    "çıkabilir:";
const std::string kHeading1 = "1" + std::string(kHeading);
const std::string kHeading2 = "2" + std::string(kHeading);

TEST(PluClashesTest, Table) {
  struct Case {
    std::vector<Row> rows;
    std::string report;
  } cases[] = {
      {{}, ""},
      // The same PLU code, name and price twice is the same line: no clash.
      {{{"0102", "İskender Kebap", "280.00"},
        {"0102", "İskender Kebap", "280"},
        {"0007", "Çay", "15"}},
       ""},
      // Two portions of one item, and two items sharing a barcode; the PLU
      // codes in the order the files first have them.
      {{{"0007", "Çay", "15.00"},
        {"0102", "İskender Kebap", "280.00"},
        {"0102", "İskender Kebap", "395.50"},
        {"0007", "Su", "0.125"},
        {"0102", "İskender Kebap", "280.00"}},
       kHeading2 + "\nPLU 7: Çay 15,00 / Su 0,13"
                   "\nPLU 102: İskender Kebap 280,00 / 395,50"},
      // The same price under two names.
      {{{"1234", "Ayran", "10"}, {"1234", "Ayran Büyük", "10"}},
       kHeading1 + "\nPLU 1234: Ayran 10,00 / Ayran Büyük 10,00"},
      // A name is told again where it changes back.
      {{{"0001", "A", "1"}, {"0001", "B", "2"}, {"0001", "A", "3"}},
       kHeading1 + "\nPLU 1: A 1,00 / B 2,00 / A 3,00"},
      // Three prices a line, then a mark that there are more.
      {{{"0005", "Pide", "10"},
        {"0005", "Pide", "12"},
        {"0005", "Pide", "14"},
        {"0005", "Pide", "16"},
        {"0005", "Pide", "12"}},
       kHeading1 + "\nPLU 5: Pide 10,00 / 12,00 / 14,00 / …"},
      // Names that differ only after the 25 characters written are the same
      // line; a tab and a space are written alike.
      {{{"0009", "Karışık Izgara Tabağı Büyük", "100"},
        {"0009", "Karışık Izgara Tabağı BüyXX", "100"},
        {"0008", "Su\t1", "1"},
        {"0008", "Su 1", "1"}},
       ""},
      // Barcode 0000 is PLU code 0; an unnamed item.
      {{{"0000", "", "1"}, {"0000", nullptr, "2"}},
       kHeading1 + "\nPLU 0: (adsız) 1,00 / 2,00"},
      // The zero price and the largest the scale takes; a long name is cut
      // as the list of left-out rows cuts it.
      {{{"9999", "Kahve", "0"},
        {"9999", "Kahve", "999999.99"},
        {"9999", "Çok Uzun Adlı Bir Ürün Ki Adı Kırk Harften Uzun", "1"}},
       kHeading1 +
           "\nPLU 9999: Kahve 0,00 / 999999,99 / Çok Uzun Adlı Bir Ürün Ki "
           "Adı Kırk Harf… 1,00"},
      // Rows left out of a file put no price on the scale: no clash.
      {{{"0003", "Et", "10"},
        {"0003", "Et", "-10"},
        {"0003", "Et", "1000000"},
        {"0003", "Et", "abc"},
        {"0003", "Et", "10.001"}},
       ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReportOf(c.rows), c.report) << Describe(c.rows);
  }
}

TEST(PluClashesTest, ListsTheFirstTenAndCountsTheRest) {
  for (int n : {1, 10, 11, 12, 10000}) {
    std::vector<std::string> barcodes;
    for (int i = 0; i < n; ++i) {
      char b[5];
      std::snprintf(b, sizeof b, "%04d", (i * 7919) % 10000);
      barcodes.push_back(b);
    }
    std::vector<Row> rows;
    for (const std::string& b : barcodes) rows.push_back({b.c_str(), "X", "1"});
    for (const std::string& b : barcodes) rows.push_back({b.c_str(), "X", "2"});
    size_t count = 0;
    const std::string report = ReportOf(rows, &count);
    EXPECT_EQ(count, static_cast<size_t>(n));
    const std::string expected = std::to_string(n) + kHeading;
    EXPECT_EQ(report.compare(0, expected.size(), expected), 0) << report;
    std::string lines;
    for (int i = 0; i < n && i < 10; ++i) {
      lines +=
          "\nPLU " + std::to_string(std::stoi(barcodes[i])) + ": X 1,00 / 2,00";
    }
    if (n > 10) lines += "\nve " + std::to_string(n - 10) + " PLU daha.";
    ASSERT_GE(report.size(), lines.size()) << n;
    EXPECT_EQ(report.substr(report.size() - lines.size()), lines) << n;
  }
}

// With less room on the screen fewer codes are listed; the heading's count
// stays, and the rest are counted.
TEST(PluClashesTest, ListsFewerWhenAskedAndCountsTheRest) {
  PluClashes clashes;
  for (const char* price : {"1", "2"}) {
    for (const char* barcode : {"0001", "0002", "0003"}) {
      const ProductRow row = ProductRowOf(barcode, "X", price);
      std::string scale, list;
      AppendLines(row, &scale, &list);
      clashes.Add(row, scale, list);
    }
  }
  const std::string heading = "3" + std::string(kHeading);
  const struct {
    size_t listed;
    std::string report;
  } cases[] = {
      {0, heading + "\nve 3 PLU daha."},
      {1, heading + "\nPLU 1: X 1,00 / 2,00\nve 2 PLU daha."},
      {3, heading + "\nPLU 1: X 1,00 / 2,00\nPLU 2: X 1,00 / 2,00"
                    "\nPLU 3: X 1,00 / 2,00"},
      {10, clashes.Report()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clashes.Report(c.listed), c.report) << c.listed;
  }
}

TEST(PriceForMessageTest, Table) {
  struct Case {
    uint32_t hundredths;
    const char* shown;
  } cases[] = {{0, "0,00"},
               {5, "0,05"},
               {13, "0,13"},
               {100, "1,00"},
               {28000, "280,00"},
               {39550, "395,50"},
               {123456, "1234,56"},
               {99999999, "999999,99"},
               {UINT32_MAX, "42949672,95"}};
  for (const Case& c : cases) {
    EXPECT_EQ(PriceForMessage(c.hundredths), c.shown) << c.hundredths;
  }
}

}  // namespace
}  // namespace terazi
