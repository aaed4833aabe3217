#include "export/inexact_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/test_rows.h"

namespace terazi {
namespace {

const char kHeading1252[] =
    "ürünün adında 1252 kod sayfasında olmayan harfler var; bu harfler "
    "terazi dosyalarına en yakın harfle ya da \"?\" olarak yazıldı:";
const char kSetLocale[] =
    "\nWindows'un sistem yerel ayarını Türkçe (Türkiye) yapın; adımlar "
    "KULLANIM.txt'de.";

TEST(InexactNamesTest, NoneGivesNoReport) {
  InexactNames names;
  EXPECT_EQ(names.count(), 0u);
  EXPECT_EQ(names.Report(1252), "");
}

// The name as the database holds it and the barcode, cut and cleaned as in
// the list of rows left out.
TEST(InexactNamesTest, Lines) {
  struct Case {
    const char* barcode;
    const char* name;
    std::string line;
  } cases[] = {
      {"0001", "Şiş Köfte", "Şiş Köfte (barkod \"0001\")"},
      {"0002", "Pizza 🍕", "Pizza 🍕 (barkod \"0002\")"},
      {"0003", "餃子\tx", "餃子 x (barkod \"0003\")"},
      {"0004", nullptr, "(adsız) (barkod \"0004\")"},
      {nullptr, "Ad", "Ad (barkod \"\")"},
      {"0005", "Çok uzun bir ad, kırk karakterden de uzun olan 🍕",
       "Çok uzun bir ad, kırk karakterden de uz… (barkod \"0005\")"},
  };
  for (const Case& c : cases) {
    InexactNames names;
    names.Add(ProductRowOf(c.barcode, c.name));
    EXPECT_EQ(names.Report(1252),
              std::string("1 ") + kHeading1252 + "\n" + c.line + kSetLocale)
        << "name: " << (c.name != nullptr ? c.name : "(null)");
  }
}

// Ten names are listed, the rest counted.
TEST(InexactNamesTest, TenListedThenCounted) {
  InexactNames names;
  std::string expected = "13 " + std::string(kHeading1252);
  for (int i = 0; i < 13; ++i) {
    const std::string barcode = std::to_string(1000 + i);
    names.Add(ProductRowOf(barcode.c_str(), "Şiş"));
    if (i < 10) expected += "\nŞiş (barkod \"" + barcode + "\")";
  }
  expected += "\nve 3 ürün daha.";
  expected += kSetLocale;
  EXPECT_EQ(names.count(), 13u);
  EXPECT_EQ(names.Report(1252), expected);
}

// What to do ends the section: under 1254 only the POS's names can be
// mended; under any other code page the system locale is to be set.
TEST(InexactNamesTest, ActionFollowsTheCodePage) {
  struct Case {
    unsigned code_page;
    const char* action;
  } cases[] = {
      {1254, "Bu harfleri POS'ta ürün adlarından silin."},
      {1252, kSetLocale + 1},
      {65001, kSetLocale + 1},
      {1251, kSetLocale + 1},
  };
  for (const Case& c : cases) {
    InexactNames names;
    names.Add(ProductRowOf("0001", "Pizza 🍕"));
    const std::string report = names.Report(c.code_page, 0);
    EXPECT_EQ(report.substr(report.rfind('\n') + 1), c.action)
        << "code page " << c.code_page;
    EXPECT_NE(report.find(" " + std::to_string(c.code_page) + " kod"),
              std::string::npos)
        << report;
  }
}

// The rows of one item (one per portion or price) are one entry; another
// barcode or another name is another entry, in the order first seen.
TEST(InexactNamesTest, EachNameAndBarcodeOnce) {
  struct Row {
    const char* barcode;
    const char* name;
  };
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::vector<std::string> lines;
  } cases[] = {
      {"three portions of one item",
       {{"0001", "Pizza 🍕"}, {"0001", "Pizza 🍕"}, {"0001", "Pizza 🍕"}},
       {"Pizza 🍕 (barkod \"0001\")"}},
      {"portions apart, among others",
       {{"0001", "Pizza 🍕"},
        {"0002", "餃子"},
        {"0001", "Pizza 🍕"},
        {"0002", "餃子"}},
       {"Pizza 🍕 (barkod \"0001\")", "餃子 (barkod \"0002\")"}},
      {"one name under two barcodes",
       {{"0001", "Pizza 🍕"}, {"0002", "Pizza 🍕"}},
       {"Pizza 🍕 (barkod \"0001\")", "Pizza 🍕 (barkod \"0002\")"}},
      {"two names under one barcode",
       {{"0001", "Pizza 🍕"}, {"0001", "Pizza 🍔"}},
       {"Pizza 🍕 (barkod \"0001\")", "Pizza 🍔 (barkod \"0001\")"}},
      {"a null name and an empty one, both told \"(adsız)\"",
       {{"0001", nullptr}, {"0001", ""}, {"0001", nullptr}},
       {"(adsız) (barkod \"0001\")"}},
      {"the name's end moved into the barcode",
       {{"12", "ab"}, {"2", "ab1"}},
       {"ab (barkod \"12\")", "ab1 (barkod \"2\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InexactNames names;
    ScratchFile& spool = names.spool();
    ASSERT_TRUE(spool.Open().ok());
    for (const Row& row : c.rows)
      names.Add(ProductRowOf(row.barcode, row.name));
    std::string expected = std::to_string(c.lines.size()) + " " + kHeading1252;
    std::string spooled;
    for (const std::string& line : c.lines) {
      expected += "\n" + line;
      spooled += line + "\r\n";
    }
    EXPECT_EQ(names.count(), c.lines.size());
    EXPECT_EQ(names.Report(1252), expected + kSetLocale);
    std::string read;
    ASSERT_TRUE(spool
                    .ReadAll([&](std::string_view piece) {
                      read.append(piece);
                      return Status();
                    })
                    .ok());
    EXPECT_EQ(read, spooled);
  }
}

// Every entry goes to the spool, not only the ten the message lists; past
// kRemembered different names a name is told again rather than remembered.
TEST(InexactNamesTest, SpoolHasEveryEntryAndMemoryIsBounded) {
  InexactNames names;
  ASSERT_TRUE(names.spool().Open().ok());
  const size_t kNames = InexactNames::kRemembered + 5;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < kNames; ++i) {
      const std::string name = "Ad " + std::to_string(i) + " 🍕";
      names.Add(ProductRowOf("0001", name.c_str()));
    }
  }
  // The first kRemembered once; the last 5 on both passes.
  EXPECT_EQ(names.count(), InexactNames::kRemembered + 10);
  size_t lines = 0;
  ASSERT_TRUE(names.spool()
                  .ReadAll([&](std::string_view piece) {
                    for (char c : piece) lines += c == '\n';
                    return Status();
                  })
                  .ok());
  EXPECT_EQ(lines, InexactNames::kRemembered + 10);
}

}  // namespace
}  // namespace terazi
