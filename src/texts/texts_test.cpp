#include "texts/texts.h"

#include <gtest/gtest.h>

#include <string>

namespace terazi {
namespace {

// Each placeholder takes the value of its name, wherever it stands and
// however the values are ordered.
TEST(FillTextTest, PutsEachValueInItsPlaceholder) {
  struct Case {
    const char* text;
    std::initializer_list<Placed> values;
    const char* filled;
  } cases[] = {
      {"yok", {}, "yok"},
      {"PLU {plu}: {fiyatlar}",
       {{"plu", "102"}, {"fiyatlar", "İskender Kebap 280,00 / 395,50"}},
       "PLU 102: İskender Kebap 280,00 / 395,50"},
      // The sentence reordered: the values stay with their names.
      {"{fiyatlar} (PLU {plu})",
       {{"plu", "102"}, {"fiyatlar", "280,00"}},
       "280,00 (PLU 102)"},
      {"{sayı} ürün", {{"sayı", "3"}}, "3 ürün"},
      {"{a}{b}{a}", {{"b", "y"}, {"a", "x"}}, "xyx"},
      // A value is never read for placeholders.
      {"ad: {ad}.", {{"ad", "{b}"}, {"b", "1"}}, "ad: {b}."},
      // A placeholder no value names stays; a value no placeholder names is
      // unused.
      {"a {x} b {y}", {{"x", "1"}}, "a 1 b {y}"},
      {"a {x}", {{"x", "1"}, {"z", "2"}}, "a 1"},
      {"a {x}", {{"X", "1"}}, "a {x}"},
      // An unclosed brace is text.
      {"a { b", {{" b", "1"}}, "a { b"},
  };
  // Appended, the same bytes follow what the buffer held, and a buffer
  // reused for every case keeps them all.
  std::string all = "önce";
  std::string expected = all;
  for (const Case& c : cases) {
    EXPECT_EQ(FillText(c.text, c.values), c.filled) << c.text;
    FillText(c.text, c.values, &all);
    expected += c.filled;
  }
  EXPECT_EQ(all, expected);
}

TEST(FillTextTest, ListedTextsFillAsTheGuideQuotesThem) {
  EXPECT_EQ(
      FillText(kSettingsNote,
               {{"yol", "C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt"},
                {"durum", kSettingsMissing}}),
      "Ayar dosyası C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt: "
      "yok. Yerel veritabanı denendi.");
  EXPECT_EQ(
      FillText(kLeftOutLine,
               {{"neden", kFaultNoPrice}, {"ad", "Çay"}, {"barkod", "0001"}}),
      "Çay (barkod \"0001\"): fiyat yok");
}

}  // namespace
}  // namespace terazi
