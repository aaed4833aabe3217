/*
 * Checks the run report's texts exactly, in tables of labelled cases. ReasonWords is tested for
 * each cause and for system and plain errors, OutputsReport for pairs of file outcomes, and
 * CountLine with and without other barcodes. FitSections is tested with list sections built by
 * Items and a fit test that counts lines. A failing case prints its label or inputs.
 */
#include "export/run_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terazi {
namespace {

// Both paths share the folder C:\aktar, which lets the case where both folders are missing merge
// into a single line.
const char kScale[] = "C:\\aktar\\TERAZI.txt";
const char kList[] = "C:\\aktar\\PLU LİSTE.txp";

// The message given here never shows in any expected text, because system failures are told by
// their words and code instead.
Status SystemFailure(long code, const char* words) {
  return Status::SystemError("whatever the platform wrote", code, words);
}

TEST(RunReportTest, ReasonNamesWhatToMendAndTheNumberInTurkish) {
  // The access-denied case has the same code 5 and words as the plain system-words case, yet its
  // cause gives it different wording.
  const struct {
    const char* what;
    Status status;
    std::string words;
  } cases[] = {
      {"read-only",
       SystemFailure(5, "Erişim engellendi.")
           .WithCause(Status::Cause::kReadOnly),
       "dosya salt okunur"},
      {"folder missing",
       SystemFailure(3, "Yol bulunamadı.")
           .WithCause(Status::Cause::kFolderMissing),
       "klasör yok"},
      {"system words", SystemFailure(5, "Erişim engellendi."),
       "Sistem: Erişim engellendi. (hata 5)"},
      {"held through the wait",
       SystemFailure(32, "İşlem dosyaya erişemiyor.")
           .WithCause(Status::Cause::kHeld),
       "başka bir program dosyayı açık tutuyor"},
      {"access denied",
       SystemFailure(5, "Erişim engellendi.")
           .WithCause(Status::Cause::kAccessDenied),
       "erişim engellendi: kullanıcının bu dosyada izni yok ya da dosya "
       "siliniyor"},
      {"no system words", SystemFailure(1234, ""), "Sistem: hata 1234"},
      {"not the system's", Status::Error("disk dolu"), "disk dolu"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReasonWords(c.status), c.words) << c.what;
  }
}

TEST(RunReportTest, WhatBecameOfTheTwoFiles) {
  const Status folder_missing = SystemFailure(3, "Yol bulunamadı.")
                                    .WithCause(Status::Cause::kFolderMissing);
  const Status read_only = SystemFailure(5, "Erişim engellendi.")
                               .WithCause(Status::Cause::kReadOnly);
  const Status denied = SystemFailure(5, "Erişim engellendi.");
  const Status held = SystemFailure(32, "İşlem dosyaya erişemiyor.")
                          .WithCause(Status::Cause::kHeld);
  // Its message never appears, because a kept-back file is told with fixed words, "diğer dosya
  // yazılamadı".
  const Status kept_back = Status::Error("not replaced, as the other was not");
  const Status io_error = SystemFailure(5, "Giriş/çıkış hatası");
  // Ends with a newline because it is the first line and the file lines follow it.
  const std::string unchanged = "Terazi dosyaları değiştirilmedi.\n";
  // Starts with a newline because it is appended after the last file line.
  const std::string disagree =
      "\nTERAZI.txt ile PLU LİSTE.txp artık birbirini tutmuyor: sorunu "
      "giderip aktarımı yeniden çalıştırın.";
  // written is a replaced file with an ok status, the outcome of a file that reached its target.
  const struct File {
    FileState state;
    Status status;
  } written{FileState::kReplaced, Status()};
  // Cases where no target was replaced begin with the unchanged line, and cases where exactly one
  // was replaced end with the disagree line. The case where both folders are missing in C:\aktar
  // is one line alone.
  const struct {
    const char* what;
    File scale;
    File list;
    std::string report;
  } cases[] = {
      {"both written", written, written, ""},
      {"folder missing",
       {FileState::kFailed, folder_missing},
       {FileState::kFailed, folder_missing},
       "C:\\aktar klasörü yok. Terazi dosyaları değiştirilmedi."},
      {"read-only scale file",
       {FileState::kFailed, read_only},
       {FileState::kKeptBack, kept_back},
       unchanged +
           "Terazi dosyası yazılamadı: C:\\aktar\\TERAZI.txt: dosya salt "
           "okunur\n"
           "Terazi dosyası değiştirilmedi: C:\\aktar\\PLU LİSTE.txp: diğer "
           "dosya yazılamadı"},
      {"PLU list held",
       {FileState::kKeptBack, kept_back},
       {FileState::kFailed, held},
       unchanged +
           "Terazi dosyası değiştirilmedi: C:\\aktar\\TERAZI.txt: diğer "
           "dosya yazılamadı\n"
           "Terazi dosyası yazılamadı: C:\\aktar\\PLU LİSTE.txp: başka bir "
           "program dosyayı açık tutuyor"},
      {"neither, for other reasons",
       {FileState::kFailed, denied},
       {FileState::kFailed, read_only},
       unchanged +
           "Terazi dosyası yazılamadı: C:\\aktar\\TERAZI.txt: Sistem: "
           "Erişim engellendi. (hata 5)\n"
           "Terazi dosyası yazılamadı: C:\\aktar\\PLU LİSTE.txp: dosya salt "
           "okunur"},
      {"folder missing for one only",
       {FileState::kFailed, folder_missing},
       {FileState::kFailed, denied},
       unchanged +
           "Terazi dosyası yazılamadı: C:\\aktar\\TERAZI.txt: klasör yok\n"
           "Terazi dosyası yazılamadı: C:\\aktar\\PLU LİSTE.txp: Sistem: "
           "Erişim engellendi. (hata 5)"},
      // A move that failed: the one before it stands replaced.
      {"the second move failed",
       written,
       {FileState::kFailed, held},
       "Terazi dosyası yazıldı: C:\\aktar\\TERAZI.txt\n"
       "Terazi dosyası yazılamadı: C:\\aktar\\PLU LİSTE.txp: başka bir "
       "program dosyayı açık tutuyor" +
           disagree},
      // Both moved; their folder's entries could not be put on the disk.
      {"the folder not made durable",
       {FileState::kFolderNotSynced, io_error},
       {FileState::kFolderNotSynced, io_error},
       "Terazi dosyası yazıldı, ama klasörü diske işlenemedi: "
       "C:\\aktar\\TERAZI.txt: Sistem: Giriş/çıkış hatası (hata 5). Elektrik "
       "kesilirse eski dosya geri gelebilir.\n"
       "Terazi dosyası yazıldı, ama klasörü diske işlenemedi: "
       "C:\\aktar\\PLU LİSTE.txp: Sistem: Giriş/çıkış hatası (hata 5). "
       "Elektrik kesilirse eski dosya geri gelebilir."},
      // The first moved but not made durable, the second's move failed: the
      // two hold different runs.
      {"the second move failed, the first not made durable",
       {FileState::kFolderNotSynced, io_error},
       {FileState::kFailed, held},
       "Terazi dosyası yazıldı, ama klasörü diske işlenemedi: "
       "C:\\aktar\\TERAZI.txt: Sistem: Giriş/çıkış hatası (hata 5). Elektrik "
       "kesilirse eski dosya geri gelebilir.\n"
       "Terazi dosyası yazılamadı: C:\\aktar\\PLU LİSTE.txp: başka bir "
       "program dosyayı açık tutuyor" +
           disagree},
      {"the first move left its new file aside",
       {FileState::kNewFileLeft, denied},
       {FileState::kKeptBack, kept_back},
       "Terazi dosyası yazılamadı: C:\\aktar\\TERAZI.txt: Sistem: Erişim "
       "engellendi. (hata 5). Yeni dosya "
       "C:\\aktar\\TERAZI.txt.terazi-aktar.tmp adıyla duruyor; eski dosya "
       "yerinde değil.\n"
       "Terazi dosyası değiştirilmedi: C:\\aktar\\PLU LİSTE.txp: diğer "
       "dosya yazılamadı"},
  };
  // Each case builds both ToldFiles from the fixed paths, so only the states and statuses vary.
  for (const auto& c : cases) {
    EXPECT_EQ(OutputsReport({kScale, {c.scale.state, c.scale.status}},
                            {kList, {c.list.state, c.list.status}}),
              c.report)
        << c.what;
  }
}

TEST(RunReportTest, CountLine) {
  const struct {
    uint64_t scale_lines;
    uint64_t others;
    const char* line;
  } cases[] = {
      {0, 0, "Terazi dosyasına 0 ürün yazıldı."},
      {412, 0, "Terazi dosyasına 412 ürün yazıldı."},
      {3, 2,
       "Terazi dosyasına 3 ürün yazıldı; barkodu 4 karakter olmayan 2 ürün "
       "aktarılmadı."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountLine(c.scale_lines, c.others), c.line)
        << c.scale_lines << " " << c.others;
  }
}

// A list section of `count` items: its heading, up to `listed` items, then
// how many more.
ListedSection Items(const std::string& name, size_t count) {
  // The lambda keeps its own copies of name and count, so it outlives the call that made it. A
  // count of 0 gives "" for any listed value, so FitSections drops that section; with count 12 and
  // listed 10 it shows c0 to c9 and then "ve 2".
  return [name, count](size_t listed) -> std::string {
    if (count == 0) return "";
    std::string text = name + " " + std::to_string(count) + ":";
    size_t shown = listed < count ? listed : count;
    for (size_t i = 0; i < shown; ++i) text += "\n" + name + std::to_string(i);
    if (count > shown) text += "\nve " + std::to_string(count - shown);
    return text;
  };
}

// One more than the number of newlines, so both "" and a text without newlines count as one line.
size_t Lines(const std::string& text) {
  size_t n = 1;
  for (char c : text) n += c == '\n';
  return n;
}

// Room 9 with counts {2, 3}: listed values from 10 down to 2 all give ten lines. Listed 1 gives
// nine lines ("baş", blank, "a 2:", "a0", "ve 1", blank, "b 3:", "b0", "ve 2") and fits. Room 1
// fits nothing, so listed reaches 0 and that ten-line text is returned anyway.
TEST(RunReportTest, ListsShareTheRoomLeft) {
  // A screen of `room` lines: the head stays whole, every list keeps its
  // heading and its count, and each lists as many items as fit.
  const struct {
    size_t room;
    std::vector<size_t> counts;
    std::string text;
  } cases[] = {
      {100,
       {2, 0, 12},
       "baş\n\na 2:\na0\na1\n\nc 12:\nc0\nc1\nc2\nc3\nc4\nc5\nc6"
       "\nc7\nc8\nc9\nve 2"},
      {10, {2, 3}, "baş\n\na 2:\na0\na1\n\nb 3:\nb0\nb1\nb2"},
      {9, {2, 3}, "baş\n\na 2:\na0\nve 1\n\nb 3:\nb0\nve 2"},
      {8, {2, 3}, "baş\n\na 2:\nve 2\n\nb 3:\nve 3"},
      {1, {12, 12, 12}, "baş\n\na 12:\nve 12\n\nb 12:\nve 12\n\nc 12:\nve 12"},
      {1, {}, "baş"},
  };
  for (const auto& c : cases) {
    std::vector<ListedSection> sections;
    const char* names[] = {"a", "b", "c"};
    for (size_t i = 0; i < c.counts.size(); ++i) {
      sections.push_back(Items(names[i], c.counts[i]));
    }
    const size_t room = c.room;
    // The empty head paragraph is dropped, so the head is the single line "baş". With most at 10,
    // the first case's list of 12 shows ten items and "ve 2", and its count-0 list b leaves no
    // paragraph.
    const std::string text =
        FitSections({"baş", ""}, sections, 10,
                    [room](const std::string& t) { return Lines(t) <= room; });
    EXPECT_EQ(text, c.text)
        << "room " << c.room << ", " << c.counts.size() << " lists";
  }
}

}  // namespace
}  // namespace terazi
