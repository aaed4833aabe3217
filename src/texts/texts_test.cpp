#include "texts/texts.h"

#include <gtest/gtest.h>

#include <string>

namespace terazi {
namespace {

TEST(FillTextTest, PutsTheValuesInTurn) {
  struct Case {
    const char* text;
    std::initializer_list<std::string_view> values;
    const char* filled;
  } cases[] = {
      {"yok", {}, "yok"},
      {"PLU {plu}: {fiyatlar}",
       {"102", "İskender Kebap 280,00 / 395,50"},
       "PLU 102: İskender Kebap 280,00 / 395,50"},
      {"{sayı} ürün", {"3"}, "3 ürün"},
      {"{a}{b}", {"x", "y"}, "xy"},
      // A value is never read for placeholders.
      {"ad: {ad}.", {"{b}"}, "ad: {b}."},
      // Too few values: the placeholder goes; too many: the rest is unused.
      {"a {x} b {y}", {"1"}, "a 1 b "},
      {"a {x}", {"1", "2"}, "a 1"},
      // An unclosed brace is text.
      {"a { b", {"1"}, "a { b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillText(c.text, c.values), c.filled) << c.text;
  }
}

TEST(FillTextTest, ListedTextsFillAsTheGuideQuotesThem) {
  EXPECT_EQ(FillText(kSettingsNote,
                     {"C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt",
                      kSettingsMissing}),
            "Ayar dosyası C:\\LumPOS-Restaurant\\Lumuser\\LumSettings.txt: "
            "yok. Yerel veritabanı denendi.");
  EXPECT_EQ(FillText(kLeftOutLine, {"Çay", "0001", kFaultNoPrice}),
            "Çay (barkod \"0001\"): fiyat yok");
}

}  // namespace
}  // namespace terazi
