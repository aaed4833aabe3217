#include "export/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/unicode.h"
#include "testing/test_lines.h"
#include "testing/test_rows.h"

namespace terazi {
namespace {

std::string Describe(const ProductRow& row) {
  auto text = [](const TextValue& v) {
    return v.null ? std::string("NULL") : "\"" + Utf16ToUtf8(v.text) + "\"";
  };
  return "barcode " + text(row.barcode) + ", name " + text(row.name) +
         ", price " + (row.price_null ? "NULL" : "\"" + row.price + "\"");
}

const char* FaultName(LineFault fault) {
  switch (fault) {
    case LineFault::kNone:
      return "none";
    case LineFault::kBarcodeNotNumber:
      return "barcode not a number";
    case LineFault::kNoPrice:
      return "no price";
    case LineFault::kPriceNotNumber:
      return "price not a number";
    case LineFault::kPriceNegative:
      return "price negative";
    case LineFault::kPriceTooLong:
      return "price too long";
  }
  return "?";
}

// The row's lines as the row walk builds them (BuildLines into line
// buffers), in UTF-8, or "(failed: <fault>)". A line not built leaves its
// buffer empty, whatever it held.
struct BuiltLines {
  std::string scale;
  std::string list;
};

std::string LineOrFault(LineFault fault, const LineBuffer& line,
                        const ProductRow& row) {
  if (fault != LineFault::kNone) {
    EXPECT_EQ(line.size, 0u) << Describe(row);
    return std::string("(failed: ") + FaultName(fault) + ")";
  }
  return U32ToUtf8(DecodeAnsi(std::string(line.line())));
}

BuiltLines LinesOf(const ProductRow& row) {
  LineBuffer scale;
  LineBuffer list;
  scale.size = list.size = 7;
  const LineFaults faults = BuildLines(row, &scale, &list);
  BuiltLines lines{LineOrFault(faults.scale_line, scale, row),
                   LineOrFault(faults.plu_list_line, list, row)};
  if (faults.scale_line == LineFault::kNone) {
    EXPECT_EQ(scale.size, 56u) << Describe(row);
  }
  return lines;
}

std::string ScaleLine(const ProductRow& row) { return LinesOf(row).scale; }

std::string PluListLine(const ProductRow& row) { return LinesOf(row).list; }

std::string ExpectedScaleLine(const std::string& plu,
                              const std::string& scale_name,
                              const std::string& scale_price) {
  return "270" + plu + "    " + scale_name + plu + scale_price + "010000100004";
}

std::string ExpectedPluListLine(const std::string& list_name,
                                const std::string& plu,
                                const std::string& list_price) {
  return "0\t" + list_name + "\t0\t" + plu + "\t7\t" + list_price +
         "\t4\t27\t 0.000\t14\t0\t 0.000\t5\t0\t0\t0\t0\t0\t0\t\t0";
}

TEST(RecordsTest, WorkedExample) {
  const ProductRow row = ProductRowOf("0123", "Ayran", "12.50");
  const std::string scale = ScaleLine(row);
  EXPECT_EQ(scale, "270123     Ayran                123 00001250010000100004");
  EXPECT_EQ(scale.size(), 56u);
  const std::string list = PluListLine(row);
  EXPECT_EQ(list,
            "0\tAyran\t0\t123 \t7\t1250\t4\t27\t 0.000\t14\t0\t 0.000\t5\t0\t0"
            "\t0\t0\t0\t0\t\t0");
  EXPECT_EQ(list.size(), 62u);
}

TEST(RecordsTest, Fields) {
  const char* const kName30 = "Kuzu Tandır Porsiyon Büyük Boy";  // 30 letters
  struct Case {
    const char* barcode;
    const char* name;
    const char* price;
    std::string plu;
    std::string scale_name;
    std::string scale_price;
    std::string list_name;
    std::string list_price;
  } cases[] = {
      {"1234", kName30, "1234.56", "1234", "Kuzu Tandır Porsiyon ", "00123456",
       "Kuzu Tandır Porsiyon Büyü", "123456"},
      {"0000", "Su", "1", "    ", "Su                   ", "00000100", "Su",
       "100"},
      {"0007", "Çay", "0", "7   ", "Çay                  ", "00000000", "Çay",
       ""},
      {"0001", "Simit", "0.125", "1   ", "Simit                ", "00000013",
       "Simit", "13"},
      {"0002", "Et", "999999.99", "2   ", "Et                   ", "99999999",
       "Et", "99999999"},
      {"0003", "Et", "9999999.99", "3   ", "Et                   ",
       "(failed: price too long)", "Et", "999999999"},
      {"0006", "Ayran", "-0.001", "6   ", "Ayran                ", "00000000",
       "Ayran", ""},
      // The forms in which drivers deliver prices.
      {"0010", "Ayran", "12.5000", "10  ", "Ayran                ", "00001250",
       "Ayran", "1250"},
      {"0011", "Ayran", "1.0e-07", "11  ", "Ayran                ", "00000000",
       "Ayran", ""},
      {"0012", "Ayran", "1E+3", "12  ", "Ayran                ", "00100000",
       "Ayran", "100000"},
      {"0013", "Ayran", " 12.5 ", "13  ", "Ayran                ", "00001250",
       "Ayran", "1250"},
      // PLU codes from barcodes with blanks around the digits.
      {" 12 ", "Ayran", "1", "12  ", "Ayran                ", "00000100",
       "Ayran", "100"},
      {"  05", "Ayran", "1", "5   ", "Ayran                ", "00000100",
       "Ayran", "100"},
      {"9   ", "Ayran", "1", "9   ", "Ayran                ", "00000100",
       "Ayran", "100"},
      {"   0", "Ayran", "1", "    ", "Ayran                ", "00000100",
       "Ayran", "100"},
      // Names: letter case, edge blanks and Turkish letters stay; an astral
      // character counts as one, and the code page has it as one '?';
      // control characters become spaces.
      {"0020", "  çiğ KÖFTE ", "1", "20  ", "  çiğ KÖFTE          ", "00000100",
       "  çiğ KÖFTE ", "100"},
      {"0021", "ĞÜŞİÖÇğüşıöç🍕ĞÜŞİÖÇğüşıöçX", "1", "21  ",
       "ĞÜŞİÖÇğüşıöç?ĞÜŞİÖÇğü", "00000100", "ĞÜŞİÖÇğüşıöç?ĞÜŞİÖÇğüşıöç", "100"},
      {"0022", "Su\tŞişe", "1", "22  ", "Su Şişe              ", "00000100",
       "Su Şişe", "100"},
      {"0023", "Su\r\nŞişe\x7F", "1", "23  ", "Su  Şişe             ",
       "00000100", "Su  Şişe ", "100"},
      // C1 controls too (NEL, and one Windows keeps as an undefined byte).
      {"0028", "Su\u0085Şişe\u0081", "1", "28  ", "Su Şişe              ",
       "00000100", "Su Şişe ", "100"},
      {"0024", "Yirmi bir karakterlik\nad", "1", "24  ",
       "Yirmi bir karakterlik", "00000100", "Yirmi bir karakterlik ad", "100"},
      {"0025", "Yirmi bir karakterlik ad\n", "1", "25  ",
       "Yirmi bir karakterlik", "00000100", "Yirmi bir karakterlik ad ", "100"},
      {"0026", "", "1", "26  ", "                     ", "00000100", "", "100"},
      {"0027", nullptr, "1", "27  ", "                     ", "00000100", "",
       "100"},
  };
  for (const Case& c : cases) {
    const ProductRow row = ProductRowOf(c.barcode, c.name, c.price);
    EXPECT_EQ(ScaleLine(row),
              c.scale_price[0] == '('
                  ? c.scale_price
                  : ExpectedScaleLine(c.plu, c.scale_name, c.scale_price))
        << Describe(row);
    EXPECT_EQ(PluListLine(row),
              ExpectedPluListLine(c.list_name, c.plu, c.list_price))
        << Describe(row);
  }
}

// A price is written whole or the line fails: a label never shows a number
// cut to its field. The scale field holds eight digits of hundredths and no
// sign; the PLU list field 9 characters, "-" included.
TEST(RecordsTest, PricesAtTheEdgesOfTheirFields) {
  struct Case {
    const char* price;
    std::string scale_price;  // the field, or the failure
    std::string list_price;
  } cases[] = {
      {"0", "00000000", ""},
      {"0.01", "00000001", "1"},
      {"999999.99", "99999999", "99999999"},
      {"999999.994", "99999999", "99999999"},  // rounds down: fits
      {"999999.995", "(failed: price too long)", "100000000"},
      {"1000000", "(failed: price too long)", "100000000"},
      {"1234567.89", "(failed: price too long)", "123456789"},
      {"9999999.99", "(failed: price too long)", "999999999"},
      {"9999999.995", "(failed: price too long)", "(failed: price too long)"},
      {"10000000.00", "(failed: price too long)", "(failed: price too long)"},
      {"12345678.90", "(failed: price too long)", "(failed: price too long)"},
      {"1E+30", "(failed: price too long)", "(failed: price too long)"},
      {"-0.001", "00000000", ""},  // rounds to zero, which has no sign
      {"-0.005", "(failed: price negative)", "-1"},
      {"-12.50", "(failed: price negative)", "-1250"},
      {"-999999.99", "(failed: price negative)", "-99999999"},
      {"-1000000", "(failed: price negative)", "(failed: price too long)"},
      {"-1234567.89", "(failed: price negative)", "(failed: price too long)"},
  };
  for (const Case& c : cases) {
    const ProductRow row = ProductRowOf("0005", "Et", c.price);
    EXPECT_EQ(
        ScaleLine(row),
        c.scale_price[0] == '('
            ? c.scale_price
            : ExpectedScaleLine("5   ", "Et                   ", c.scale_price))
        << Describe(row);
    EXPECT_EQ(PluListLine(row),
              c.list_price[0] == '('
                  ? c.list_price
                  : ExpectedPluListLine("Et", "5   ", c.list_price))
        << Describe(row);
  }
}

// Whether the name went into the lines built with every letter as the
// database holds it: only the letters a line holds count, a name cut to its
// field loses none, and a control written as a space is no letter.
TEST(RecordsTest, NameExactness) {
  struct Case {
    const char* barcode;
    const char* name;
    const char* price;
    bool exact;
  } cases[] = {
      {"0001", "Çiğ Köfte", "1", true},
      {"0002", "Pizza 🍕", "1", false},
      {"0003", "餃子", "1", false},
      {"0004", "Ωmega", "1", false},
      {"0005", nullptr, "1", true},
      {"0006", "", "1", true},
      {"0007", "Su\tŞişe\u0085", "1", true},
      // 25 letters reach the PLU list, 21 the scale line.
      {"0008", "Yirmi bir karakterlik 🍕", "1", false},
      {"0009", "Yirmi beş karakterlik ad 🍕", "1", true},
      // Only the PLU list's line is built, and it holds the name.
      {"0010", "Pizza 🍕", "-1", false},
      // No line is built: the name is in no file.
      {"12A4", "Pizza 🍕", "1", true},
      {"0011", "Pizza 🍕", nullptr, true},
  };
  for (const Case& c : cases) {
    const ProductRow row = ProductRowOf(c.barcode, c.name, c.price);
    LineBuffer scale;
    LineBuffer list;
    EXPECT_EQ(BuildLines(row, &scale, &list).name_exact, c.exact)
        << Describe(row);
  }
}

TEST(RecordsTest, NulInNameBecomesSpace) {
  ProductRow row = ProductRowOf("0123", "", "12.50");
  row.name.text = std::u16string(u"A\0B", 3);
  EXPECT_EQ(ScaleLine(row),
            ExpectedScaleLine("123 ", "A B                  ", "00001250"));
  EXPECT_EQ(PluListLine(row), ExpectedPluListLine("A B", "123 ", "1250"));
}

TEST(RecordsTest, LinesThatFail) {
  struct Case {
    const char* barcode;
    const char* name;
    const char* price;
    LineFault fault;  // the same in both files
  } cases[] = {
      // Barcodes that are not a number of four places; the barcode is
      // looked at before the price.
      {"12a4", "Ayran", "1", LineFault::kBarcodeNotNumber},
      {"-123", "Ayran", "1", LineFault::kBarcodeNotNumber},
      {"+123", "Ayran", "1", LineFault::kBarcodeNotNumber},
      {"1 23", "Ayran", "1", LineFault::kBarcodeNotNumber},
      {"    ", "Ayran", "1", LineFault::kBarcodeNotNumber},
      {"12.3", "Ayran", "1", LineFault::kBarcodeNotNumber},
      {"1e3 ", "Ayran", "1", LineFault::kBarcodeNotNumber},
      {"\t123", "Ayran", "1", LineFault::kBarcodeNotNumber},
      {"１２３４", "Ayran", "1", LineFault::kBarcodeNotNumber},  // fullwidth
      {"١٢٣٤", "Ayran", "1", LineFault::kBarcodeNotNumber},      // Arabic-Indic
      {"12a4", "Ayran", nullptr, LineFault::kBarcodeNotNumber},
      // Barcodes of other lengths, which the run never passes.
      {"123", "Ayran", "1", LineFault::kBarcodeNotNumber},
      {"12345", "Ayran", "1", LineFault::kBarcodeNotNumber},
      {"", "Ayran", "1", LineFault::kBarcodeNotNumber},
      {nullptr, "Ayran", "1", LineFault::kBarcodeNotNumber},
      // Prices that are null or not a number.
      {"0123", "Ayran", nullptr, LineFault::kNoPrice},
      {"0123", "Ayran", "", LineFault::kPriceNotNumber},
      {"0123", "Ayran", "abc", LineFault::kPriceNotNumber},
      {"0123", "Ayran", "12,50", LineFault::kPriceNotNumber},
      {"0123", "Ayran", "NaN", LineFault::kPriceNotNumber},
      {"0123", "Ayran", "1e999999999", LineFault::kPriceNotNumber},
  };
  for (const Case& c : cases) {
    const ProductRow row = ProductRowOf(c.barcode, c.name, c.price);
    const std::string failed =
        std::string("(failed: ") + FaultName(c.fault) + ")";
    EXPECT_EQ(ScaleLine(row), failed) << Describe(row);
    EXPECT_EQ(PluListLine(row), failed) << Describe(row);
  }
}

// A price text longer than a row keeps is never read whole: whatever its
// beginning says, the row is told as one whose price does not fit.
TEST(RecordsTest, PriceTooLongToReadFailsBothLines) {
  for (const char* beginning : {"12.50", "0", "", "abc"}) {
    ProductRow row = ProductRowOf("0123", "Ayran", beginning);
    row.price_too_long = true;
    EXPECT_EQ(ScaleLine(row), "(failed: price too long)") << beginning;
    EXPECT_EQ(PluListLine(row), "(failed: price too long)") << beginning;
  }
}

// A walk converts its names with one NameCodePage, which keeps what it
// learnt between rows: each row's lines and exactness are still those the
// row gives alone. The names are of the sizes around which names are
// converted in blocks of units, each with a letter outside ASCII at each
// place (one the code page writes exactly, one it does not, a surrogate
// pair, a control), each name given twice in a row and once more after
// another name. A name with an exact letter or a control is also checked
// letter by letter in its PLU list line.
TEST(RecordsTest, ManyRowsWithOneNameCodePage) {
  struct Row {
    ProductRow row;
    std::string list_name;  // "" where it is not checked letter by letter
  };
  std::vector<Row> rows;
  for (size_t size : {0, 1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 26, 33}) {
    for (size_t at = 0; at <= size; ++at) {
      for (char32_t letter : {U'Ş', U'Ω', U'🍕', U'\t'}) {
        std::u32string name;
        for (size_t i = 0; i < size; ++i) {
          name += static_cast<char32_t>(U'a' + i);
        }
        if (at < size) name[at] = letter;
        std::u32string list_name = name.substr(0, kListNameWidth);
        for (char32_t& c : list_name) c = c == U'\t' ? U' ' : c;
        const bool checked = letter == U'Ş' || letter == U'\t';
        const std::string utf8 = U32ToUtf8(name);
        for (const char* price : {"12.50", "12.50", "-1", "100000000"}) {
          // The last price fails both lines.
          rows.push_back(
              {ProductRowOf("0042", utf8.c_str(), price),
               checked && price[0] != '1' ? U32ToUtf8(list_name) : ""});
        }
        rows.push_back({ProductRowOf("0042", "Ayran", "1"), "Ayran"});
        rows.push_back({ProductRowOf("0042", utf8.c_str(), "7"),
                        checked ? U32ToUtf8(list_name) : ""});
      }
    }
  }
  rows.push_back({ProductRowOf("0042", nullptr, "1"), ""});
  rows.push_back({ProductRowOf("0042", "", "1"), ""});
  rows.push_back({ProductRowOf("0042", nullptr, "1"), ""});

  NameCodePage names;
  for (const Row& r : rows) {
    const ProductRow& row = r.row;
    LineBuffer scale_buffer;
    LineBuffer list_buffer;
    LineAt scale{scale_buffer.bytes};
    LineAt list{list_buffer.bytes};
    const LineFaults faults = BuildLines(ViewOf(row), &names, &scale, &list);
    std::string scale_alone, list_alone;
    const LineFaults alone = AppendLines(row, &scale_alone, &list_alone);
    EXPECT_EQ(faults.scale_line, alone.scale_line) << Describe(row);
    EXPECT_EQ(faults.plu_list_line, alone.plu_list_line) << Describe(row);
    EXPECT_EQ(faults.name_exact, alone.name_exact) << Describe(row);
    EXPECT_EQ(scale.line(), scale_alone) << Describe(row);
    EXPECT_EQ(list.line(), list_alone) << Describe(row);
    if (!r.list_name.empty()) {
      EXPECT_TRUE(faults.name_exact) << Describe(row);
      const std::string list_price = row.price == "12.50" ? "1250"
                                     : row.price == "-1"  ? "-100"
                                     : row.price == "7"   ? "700"
                                                          : "100";
      EXPECT_EQ(PluListLine(row),
                ExpectedPluListLine(r.list_name, "42  ", list_price))
          << Describe(row);
    }
  }
}

}  // namespace
}  // namespace terazi
