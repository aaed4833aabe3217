#include "export/report_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/records.h"
#include "testing/test_files.h"
#include "testing/test_lines.h"
#include "testing/test_rows.h"

namespace terazi {
namespace {

const char kBom[] = "\xEF\xBB\xBF";

// A section of fixed item lines.
ReportSection SectionOf(const std::string& heading,
                        const std::vector<std::string>& items,
                        const std::string& last = "") {
  return {heading,
          [items](const ByteSink& take) {
            for (const std::string& item : items) {
              const Status s = take(item + "\r\n");
              if (!s.ok()) return s;
            }
            return Status();
          },
          last};
}

std::string ReportText(const std::string& first_line,
                       const std::vector<std::string>& head,
                       const std::vector<ReportSection>& sections) {
  std::string text;
  const Status s =
      WriteReport(first_line, head, sections, [&](std::string_view bytes) {
        text.append(bytes);
        return Status();
      });
  EXPECT_TRUE(s.ok()) << s.message();
  return text;
}

// "a\nb" as the report writes it.
std::string Crlf(std::string text) {
  for (size_t at = text.find('\n'); at != std::string::npos;
       at = text.find('\n', at + 2)) {
    text.replace(at, 1, "\r\n");
  }
  return text;
}

TEST(ReportFileTest, Layout) {
  std::vector<std::string> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back("ürün " + std::to_string(i));
  struct Case {
    const char* what;
    std::vector<std::string> head;
    std::vector<ReportSection> sections;
    std::string text;  // after the BOM, "\n" for CR LF
  } cases[] = {
      {"the headline alone, one section",
       {"Başlık"},
       {SectionOf("1 şey:", {"bir"})},
       "İlk satır\n\n1 şey:\nbir\n"},
      {"the head's other lines and paragraphs; an empty paragraph left out",
       {"Başlık\nsayı satırı", "", "uyarı", "Listelerin tamamı: C:\\r.txt"},
       {SectionOf("1 şey:", {"bir"})},
       "İlk satır\nsayı satırı\n\nuyarı\n\nListelerin tamamı: C:\\r.txt\n\n"
       "1 şey:\nbir\n"},
      {"more than ten items each, every one written, a last line",
       {"Başlık"},
       {SectionOf("12 ürün:", twelve), SectionOf("12 PLU:", twelve, "Sonra.")},
       "İlk satır\n\n12 ürün:\nürün 1\nürün 2\nürün 3\nürün 4\nürün 5\n"
       "ürün 6\nürün 7\nürün 8\nürün 9\nürün 10\nürün 11\nürün 12\n\n"
       "12 PLU:\nürün 1\nürün 2\nürün 3\nürün 4\nürün 5\nürün 6\nürün 7\n"
       "ürün 8\nürün 9\nürün 10\nürün 11\nürün 12\nSonra.\n"},
      {"a heading of two lines",
       {"Başlık"},
       {SectionOf("1 şey\nne demek:", {"bir"})},
       "İlk satır\n\n1 şey\nne demek:\nbir\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = ReportText("İlk satır", c.head, c.sections);
    EXPECT_EQ(text, kBom + Crlf(c.text));
  }
}

TEST(ReportFileTest, FirstLineHasTheDateTimeAndHeadline) {
  std::tm when = {};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 5;
  when.tm_hour = 9;
  when.tm_min = 7;
  when.tm_sec = 3;
  EXPECT_EQ(ReportFirstLine(when, "Başlık"),
            "Terazi aktarımı 05.01.2026 09:07:03: Başlık");
}

TEST(ReportFileTest, WritingStopsAtTheFirstFailure) {
  int pieces = 0;
  const Status s = WriteReport(
      "İlk", {"Başlık"}, {SectionOf("1:", {"a"}), SectionOf("2:", {"b"})},
      [&](std::string_view) {
        ++pieces;
        return pieces == 2 ? Status::Error("disk dolu") : Status();
      });
  EXPECT_EQ(s.message(), "disk dolu");
  EXPECT_EQ(pieces, 2);
}

// The three lists of a run, each with more items than the message lists:
// every item reaches the report, in the message's order, with the counts.
TEST(ReportFileTest, ListSectionsHaveEveryItem) {
  WalkTally tally;
  LeftOutRows& left_out = tally.left_out;
  PluClashes& clashes = tally.clashes;
  InexactNames& inexact = tally.inexact_names;
  ASSERT_TRUE(left_out.spool().Open().ok());
  ASSERT_TRUE(inexact.spool().Open().ok());
  std::string expected_left, expected_clash, expected_inexact;
  for (int i = 0; i < 12; ++i) {
    const std::string barcode = std::to_string(1000 + i);
    left_out.Add(ProductRowOf(barcode.c_str(), "Et"), LineFault::kNoPrice,
                 LineFault::kNoPrice);
    expected_left += "Et (barkod \"" + barcode + "\"): fiyat yok\r\n";
    for (const char* price : {"1", "2"}) {
      const ProductRow row = ProductRowOf(barcode.c_str(), "Çay", price);
      std::string scale, list;
      ASSERT_EQ(AppendLines(row, &scale, &list).scale_line, LineFault::kNone);
      clashes.Add(row, scale, list);
      // Two portions of one item: one name.
      inexact.Add(ProductRowOf(barcode.c_str(), "Pizza 🍕"));
    }
    expected_clash += "PLU " + barcode + ": Çay 1,00 / 2,00\r\n";
    expected_inexact += "Pizza 🍕 (barkod \"" + barcode + "\")\r\n";
  }
  const std::string text =
      ReportText("İlk", {"Başlık"}, ListSections(&tally, 1254));
  EXPECT_EQ(text, kBom + std::string("İlk\r\n\r\n") + left_out.Heading() +
                      "\r\n" + expected_left + "\r\n" +
                      Crlf(clashes.Heading()) + "\r\n" + expected_clash +
                      "\r\n" + inexact.Heading(1254) + "\r\n" +
                      expected_inexact +
                      "Bu harfleri POS'ta ürün adlarından silin.\r\n");
  EXPECT_NE(left_out.Heading().find("12 ürün"), std::string::npos);
  EXPECT_NE(clashes.Heading().find("12 PLU"), std::string::npos);
  EXPECT_NE(inexact.Heading(1254).find("12 ürün"), std::string::npos);
}

TEST(ReportFileTest, NoListNoSection) {
  WalkTally tally;
  EXPECT_TRUE(ListSections(&tally, 1254).empty());
}

// What changed against the old scale file is the first section, and a run
// with changes alone has a report; none without changes or an old file.
TEST(ReportFileTest, ChangesComeFirst) {
  ScratchDir dir;
  std::string scale, list;
  (void)AppendLines(ProductRowOf("1001", "Ayran", "12.50"), &scale, &list);
  dir.Write("TERAZI.txt", scale + "\r\n\r\n");
  struct Case {
    const char* what;
    const char* price;  // of the new line
    bool clash;
    std::vector<std::string> headings;
  };
  const Case cases[] = {
      {"no change", "12.50", false, {}},
      {"a price alone",
       "13",
       false,
       {"Önceki terazi dosyasına göre değişen 1 PLU kodu:"}},
      {"a price and a clash",
       "13",
       true,
       {"Önceki terazi dosyasına göre değişen 1 PLU kodu:",
        "1 PLU kodu terazi dosyalarında birden çok fiyatla ya da adla var. "
        "Terazi bir PLU kodu için bunlardan yalnız birini tutar; etikete "
        "yanlış fiyat çıkabilir:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalkTally tally;
    ScaleChanges& changes = tally.changes.emplace();
    changes.ReadOld(dir.Path("TERAZI.txt"));
    PluClashes& clashes = tally.clashes;
    std::string new_scale, new_list;
    const ProductRow row = ProductRowOf("1001", "Ayran", c.price);
    (void)AppendLines(row, &new_scale, &new_list);
    changes.AddNew(new_scale);
    clashes.Add(row, new_scale, new_list);
    if (c.clash) {
      const ProductRow other = ProductRowOf("2002", "Kola", "1");
      std::string a, b;
      (void)AppendLines(other, &a, &b);
      clashes.Add(other, a, b);
      const ProductRow other2 = ProductRowOf("2002", "Kola", "2");
      a.clear();
      b.clear();
      (void)AppendLines(other2, &a, &b);
      clashes.Add(other2, a, b);
    }
    std::vector<std::string> headings;
    for (const ReportSection& section :
         ListSections(&tally, 1254, /*scale_file_replaced=*/true)) {
      headings.push_back(section.heading);
    }
    EXPECT_EQ(headings, c.headings);
    // Without the scale file replaced, no changes are listed.
    EXPECT_EQ(ListSections(&tally, 1254).size(), c.clash ? 1u : 0u);
  }
}

// PutReport with the folder that put the scale files in place.
TEST(ReportFileTest, PutReportWritesOrRemovesUnderTheLock) {
  struct Case {
    const char* what;
    void (*make)(const ScratchDir& dir);  // what stands at the name before
    bool sections;
    const char* line_start;  // of the message's line
    bool report_left;        // a file at the name after
  };
  const Case cases[] = {
      {"new report", [](const ScratchDir&) {}, true,
       "Listelerin tamamı: ", true},
      {"an older report replaced",
       [](const ScratchDir& d) { d.Write("rapor.txt", "eski"); }, true,
       "Listelerin tamamı: ", true},
      {"an older report removed",
       [](const ScratchDir& d) { d.Write("rapor.txt", "eski"); }, false, "",
       false},
      {"nothing to remove", [](const ScratchDir&) {}, false, "", false},
      {"a folder at the name",
       [](const ScratchDir& d) {
         std::filesystem::create_directory(
             std::filesystem::u8path(d.Path("rapor.txt")));
       },
       true, "Aktarım raporu yazılamadı: ", true},
      {"a read-only report, not replaced",
       [](const ScratchDir& d) {
         d.Write("rapor.txt", "eski");
         std::filesystem::permissions(
             std::filesystem::u8path(d.Path("rapor.txt")),
             std::filesystem::perms::owner_write |
                 std::filesystem::perms::group_write |
                 std::filesystem::perms::others_write,
             std::filesystem::perm_options::remove);
       },
       true, "Aktarım raporu yazılamadı: ", true},
      {"a read-only report, not removed",
       [](const ScratchDir& d) {
         d.Write("rapor.txt", "eski");
         std::filesystem::permissions(
             std::filesystem::u8path(d.Path("rapor.txt")),
             std::filesystem::perms::owner_write |
                 std::filesystem::perms::group_write |
                 std::filesystem::perms::others_write,
             std::filesystem::perm_options::remove);
       },
       false, "Eski aktarım raporu silinemedi: ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Write("TERAZI.txt", "old");
    c.make(dir);
    const std::string before =
        dir.Exists("rapor.txt") &&
                !std::filesystem::is_directory(
                    std::filesystem::u8path(dir.Path("rapor.txt")))
            ? dir.Read("rapor.txt")
            : "";
    {
      OutputFolder folder;
      FileWriter& scale = folder.Add(dir.Path("TERAZI.txt"));
      ASSERT_TRUE(folder.Open().ok());
      ASSERT_TRUE(scale.Append("new").ok());
      folder.Commit();
      ASSERT_EQ(scale.state(), FileState::kReplaced);
      std::vector<ReportSection> sections;
      if (c.sections) sections.push_back(SectionOf("1 şey:", {"bir"}));
      const std::string line = PutReport(&folder, dir.Path("rapor.txt").c_str(),
                                         {"Başlık\nsayı"}, sections);
      EXPECT_EQ(line.substr(0, std::string(c.line_start).size()), c.line_start)
          << line;
      if (*c.line_start != '\0') {
        EXPECT_NE(line.find(dir.Path("rapor.txt")), std::string::npos) << line;
      }
    }
    EXPECT_EQ(dir.Read("TERAZI.txt"), "new");
    EXPECT_EQ(dir.Exists("rapor.txt"), c.report_left);
    const bool written = std::string(c.line_start) == "Listelerin tamamı: ";
    if (written) {
      const std::string report = dir.Read("rapor.txt");
      EXPECT_EQ(report.substr(0, 3), kBom);
      EXPECT_NE(report.find(": Başlık\r\nsayı\r\n\r\n1 şey:\r\nbir\r\n"),
                std::string::npos)
          << report;
    } else if (c.report_left && !before.empty()) {
      EXPECT_EQ(dir.Read("rapor.txt"), before) << "the old report stays";
    }
    EXPECT_FALSE(dir.Exists("rapor.txt.terazi-aktar.tmp"));
    std::error_code ignored;
    std::filesystem::permissions(std::filesystem::u8path(dir.Path("rapor.txt")),
                                 std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
  }
}

}  // namespace
}  // namespace terazi
