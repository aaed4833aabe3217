#include "export/inexact_names.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_rows.h"

namespace terazi {
namespace {

const char kHeading1252[] =
    "ürünün adında 1252 kod sayfasında olmayan harfler var; bu harfler "
    "terazi dosyalarına en yakın harfle ya da \"?\" olarak yazıldı:";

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
              std::string("1 ") + kHeading1252 + "\n" + c.line)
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
  EXPECT_EQ(names.count(), 13u);
  EXPECT_EQ(names.Report(1252), expected);
}

}  // namespace
}  // namespace terazi
