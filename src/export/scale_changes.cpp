#include "export/scale_changes.h"

#include <cstring>
#include <utility>

#include "export/left_out.h"
#include "export/listed_items.h"
#include "export/plu_clash.h"
#include "platform/codepage.h"
#include "platform/file_pieces.h"
#include "platform/message_text.h"
#include "texts/texts.h"

namespace terazi {

namespace {

constexpr size_t kPluCodes = 10000;  // 0 to 9999

// The scale line's columns, from 0 (records.h has the layout).
constexpr size_t kPluAt = std::char_traits<char>::length(kScaleLinePrefix);
constexpr size_t kGapAt = kPluAt + kPluWidth;
constexpr size_t kNameAt =
    kGapAt + std::char_traits<char>::length(kScalePluGap);
constexpr size_t kPluAgainAt = kNameAt + kScaleNameWidth;
constexpr size_t kPriceAt = kPluAgainAt + kPluWidth;
constexpr size_t kSuffixAt = kPriceAt + kScalePriceWidth;
constexpr size_t kSuffixSize = std::char_traits<char>::length(kScaleLineSuffix);
static_assert(kSuffixAt + kSuffixSize == kScaleLineWidth, "the layout");
static_assert(ScaleFileLines::kVariantAt == kNameAt &&
                  ScaleFileLines::kVariantSize == kSuffixAt - kNameAt,
              "a variant is the name, the code again and the price");
static_assert(ScaleFileLines::kVariantSize > 32 &&
                  ScaleFileLines::kVariantSize <= 40,
              "a line's hash reads it in five words");

// The number of a PLU field as the builders write it (digits without
// leading zeros, then spaces; four spaces for 0); -1 for any other field.
int PluNumber(const char* field) {
  int n = 0;
  size_t i = 0;
  for (; i < kPluWidth && field[i] >= '0' && field[i] <= '9'; ++i) {
    n = n * 10 + (field[i] - '0');
  }
  if (i > 0 && field[0] == '0') return -1;
  for (; i < kPluWidth; ++i) {
    if (field[i] != ' ') return -1;
  }
  return n;
}

bool Digits(const char* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return false;
  }
  return true;
}

uint64_t Word(const char* bytes) {
  uint64_t w;
  std::memcpy(&w, bytes, sizeof w);
  return w;
}

// A hash of what tells a code's lines apart: its words mixed, each step
// spreading every bit over the whole value.
uint64_t LineHash(const char* variant) {
  constexpr size_t kLast = ScaleFileLines::kVariantSize - sizeof(uint64_t);
  uint64_t h = 0x9E3779B97F4A7C15ULL;
  for (size_t at : {size_t{0}, size_t{8}, size_t{16}, size_t{24}, kLast}) {
    h = (h ^ Word(variant + at)) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 29;
  }
  return h;
}

using Entry = ScaleFileLines::Entry;
using Variant = ScaleFileLines::Variant;

bool SameVariant(const Variant& a, const Variant& b) {
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

bool Holds(const Entry& e, const Variant& v) {
  for (size_t i = 0; i < e.variants; ++i) {
    if (SameVariant(e.kept[i], v)) return true;
  }
  return false;
}

bool SameLines(const Entry& a, const Entry& b) {
  if (a.more || b.more) {
    return a.more && b.more && a.digest == b.digest && a.lines == b.lines;
  }
  if (a.variants != b.variants) return false;
  for (size_t i = 0; i < a.variants; ++i) {
    if (!Holds(b, a.kept[i])) return false;
  }
  return true;
}

std::string_view NameBytes(const Variant& v) {
  return std::string_view(v.bytes, kScaleNameWidth);
}
std::string_view PriceBytes(const Variant& v) {
  return std::string_view(v.bytes + (kPriceAt - kNameAt), kScalePriceWidth);
}

uint32_t Hundredths(const Variant& v) {
  uint32_t n = 0;
  for (char c : PriceBytes(v)) n = n * 10 + static_cast<uint32_t>(c - '0');
  return n;
}

// The name field as the user knows it: decoded from the code page the files
// are written in, without the spaces that fill it.
std::string NameOf(const Variant& v) {
  std::u32string name = DecodeAnsi(NameBytes(v));
  while (!name.empty() && name.back() == U' ') name.pop_back();
  if (name.empty()) return kNoName;
  return TextForMessage(name, kShownNameChars);
}

// Whether some kept line of `a` has a name (or price) that no kept line of
// `b` has.
bool FieldMissing(const Entry& a, const Entry& b,
                  std::string_view (*field)(const Variant&)) {
  for (size_t i = 0; i < a.variants; ++i) {
    bool found = false;
    for (size_t j = 0; j < b.variants && !found; ++j) {
      found = field(a.kept[i]) == field(b.kept[j]);
    }
    if (!found) return true;
  }
  return false;
}

// A code's kept lines as the clash list shows them (AppendPluLines).
std::string LinesOf(const Entry& e) {
  std::string text;
  AppendPluLines(
      e.variants, e.more,
      [&e](size_t i, std::string* out) { *out += NameOf(e.kept[i]); },
      [&e](size_t i) { return Hundredths(e.kept[i]); }, &text);
  return text;
}

// What changed at one PLU code.
struct CodeChange {
  enum Kind { kSame, kOneLine, kLines, kNew, kRemoved } kind = kSame;
  bool price = false;  // counted as a price that changed
  bool name = false;   // counted as a name that changed
};

CodeChange ChangeOf(const Entry* before, const Entry* now) {
  CodeChange c;
  if (before == nullptr && now == nullptr) return c;
  if (before == nullptr) {
    c.kind = CodeChange::kNew;
    return c;
  }
  if (now == nullptr) {
    c.kind = CodeChange::kRemoved;
    return c;
  }
  if (SameLines(*before, *now)) return c;
  if (before->variants == 1 && now->variants == 1 && !before->more &&
      !now->more) {
    c.kind = CodeChange::kOneLine;
    c.price = PriceBytes(before->kept[0]) != PriceBytes(now->kept[0]);
    c.name = NameBytes(before->kept[0]) != NameBytes(now->kept[0]);
    return c;
  }
  c.kind = CodeChange::kLines;
  c.name = FieldMissing(*before, *now, NameBytes) ||
           FieldMissing(*now, *before, NameBytes);
  // Lines that differ otherwise pair the same names and prices anew, or
  // differ beyond the kept ones: the prices of items changed.
  c.price = FieldMissing(*before, *now, PriceBytes) ||
            FieldMissing(*now, *before, PriceBytes) || !c.name;
  return c;
}

// Reads an old scale file's pieces line by line into a table.
class OldFileReader {
 public:
  explicit OldFileReader(ScaleFileLines* lines) : lines_(lines) {}

  Status Take(std::string_view piece) {
    size_t from = 0;
    for (;;) {
      const void* end =
          std::memchr(piece.data() + from, '\n', piece.size() - from);
      if (end == nullptr) {
        partial_.append(piece.substr(from));
        // Longer than a line and its CR: no scale file.
        if (partial_.size() > kScaleLineWidth + 1) return NotScaleFile();
        return Status();
      }
      const size_t at = static_cast<const char*>(end) - piece.data();
      bool line;
      if (partial_.empty()) {
        line = Line(piece.substr(from, at - from));
      } else {
        partial_.append(piece.substr(from, at - from));
        line = Line(partial_);
        partial_.clear();
      }
      if (!line) return NotScaleFile();
      from = at + 1;
    }
  }

  // After the last piece: a last line without a line end counts as one.
  bool Finish() { return Line(partial_); }

 private:
  // Ends the reading; what the message says of it is kChangesNotCompared.
  static Status NotScaleFile() { return Status::Error(kChangesNotCompared); }

  // One line without its LF: empty (failed rows, the file's end) or a scale
  // line.
  bool Line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line.empty() || lines_->Add(line);
  }

  ScaleFileLines* lines_;
  std::string partial_;
};

}  // namespace

ScaleFileLines::ScaleFileLines() : entry_of_(kPluCodes, 0) {
  // Room asked for once, so that the entries are never moved to grow; it
  // is only touched for the codes written.
  entries_.reserve(kPluCodes);
}

bool ScaleFileLines::Add(std::string_view line) {
  if (line.size() != kScaleLineWidth) return false;
  const char* b = line.data();
  const int plu = PluNumber(b + kPluAt);
  if (plu < 0 || std::memcmp(b, kScaleLinePrefix, kPluAt) != 0 ||
      std::memcmp(b + kGapAt, kScalePluGap, kNameAt - kGapAt) != 0 ||
      std::memcmp(b + kPluAt, b + kPluAgainAt, kPluWidth) != 0 ||
      !Digits(b + kPriceAt, kScalePriceWidth) ||
      std::memcmp(b + kSuffixAt, kScaleLineSuffix, kSuffixSize) != 0) {
    return false;
  }
  uint16_t& index = entry_of_[static_cast<size_t>(plu)];
  if (index == 0) {
    entries_.emplace_back();
    index = static_cast<uint16_t>(entries_.size());
    entries_.back().plu = static_cast<uint16_t>(plu);
  }
  Entry& entry = entries_[index - 1];
  const char* variant = b + kVariantAt;
  entry.digest += LineHash(variant);
  ++entry.lines;
  if (entry.more) return true;
  for (size_t i = 0; i < entry.variants; ++i) {
    if (std::memcmp(entry.kept[i].bytes, variant, kVariantSize) == 0) {
      return true;
    }
  }
  if (entry.variants == kKept) {
    entry.more = true;
    return true;
  }
  std::memcpy(entry.kept[entry.variants++].bytes, variant, kVariantSize);
  return true;
}

void ScaleChanges::ReadOld(const std::string& native_path) {
  OldFileReader reader(&old_);
  SmallFileProblem problem = SmallFileProblem::kNone;
  const Status s = ReadFileInPieces(
      native_path, kMostOldScaleBytes,
      [&reader](std::string_view piece) { return reader.Take(piece); },
      &problem);
  if (problem == SmallFileProblem::kMissing) {
    old_state_ = Old::kMissing;
  } else if (s.ok() && reader.Finish()) {
    old_state_ = Old::kRead;
  } else {
    old_state_ = Old::kUnusable;
  }
  // What was read of a file that is not compared is let go at once.
  if (old_state_ != Old::kRead) old_ = ScaleFileLines();
}

size_t ScaleChanges::count() const {
  if (!comparing()) return 0;
  size_t changed = 0;
  for (size_t plu = 0; plu < kPluCodes; ++plu) {
    const auto code = static_cast<uint16_t>(plu);
    if (ChangeOf(old_.Find(code), new_.Find(code)).kind != CodeChange::kSame) {
      ++changed;
    }
  }
  return changed;
}

std::string ScaleChanges::Line() const {
  if (old_state_ == Old::kUnusable) return kChangesNotCompared;
  if (!comparing()) return "";
  size_t prices = 0, names = 0, added = 0, removed = 0;
  for (size_t plu = 0; plu < kPluCodes; ++plu) {
    const auto code = static_cast<uint16_t>(plu);
    const CodeChange c = ChangeOf(old_.Find(code), new_.Find(code));
    prices += c.price;
    names += c.name;
    added += c.kind == CodeChange::kNew;
    removed += c.kind == CodeChange::kRemoved;
  }
  std::string parts;
  const std::pair<size_t, const char*> counted[] = {{prices, kChangedPrices},
                                                    {names, kChangedNames},
                                                    {added, kNewPlus},
                                                    {removed, kRemovedPlus}};
  for (const auto& [n, text] : counted) {
    if (n == 0) continue;
    if (!parts.empty()) parts += ", ";
    parts += FillText(text, {{"sayı", std::to_string(n)}});
  }
  if (parts.empty()) return kNoChanges;
  return FillText(kChangesLine, {{"değişenler", parts}});
}

std::string ScaleChanges::Heading() const {
  return FillText(kChangesHeading, {{"sayı", std::to_string(count())}});
}

Status ScaleChanges::WriteLines(
    const std::function<Status(std::string_view line)>& take) const {
  if (!comparing()) return Status();
  // One pass a kind of change, so that each kind stands together.
  enum Pass { kPrices, kNames, kLines, kAdded, kRemoved };
  for (Pass pass : {kPrices, kNames, kLines, kAdded, kRemoved}) {
    for (size_t plu = 0; plu < kPluCodes; ++plu) {
      const auto code = static_cast<uint16_t>(plu);
      const Entry* before = old_.Find(code);
      const Entry* now = new_.Find(code);
      const CodeChange c = ChangeOf(before, now);
      const std::string number = std::to_string(plu);
      std::string line;
      if (pass == kPrices && c.kind == CodeChange::kOneLine && c.price) {
        line = FillText(kChangedPriceItem,
                        {{"plu", number},
                         {"ad", NameOf(now->kept[0])},
                         {"eski", PriceForMessage(Hundredths(before->kept[0]))},
                         {"yeni", PriceForMessage(Hundredths(now->kept[0]))}});
      } else if (pass == kNames && c.kind == CodeChange::kOneLine && c.name) {
        line = FillText(kChangedNameItem, {{"plu", number},
                                           {"eski", NameOf(before->kept[0])},
                                           {"yeni", NameOf(now->kept[0])}});
      } else if (pass == kLines && c.kind == CodeChange::kLines) {
        line = FillText(kChangedLinesItem, {{"plu", number},
                                            {"eski", LinesOf(*before)},
                                            {"yeni", LinesOf(*now)}});
      } else if (pass == kAdded && c.kind == CodeChange::kNew) {
        line = FillText(kNewPluItem,
                        {{"plu", number}, {"fiyatlar", LinesOf(*now)}});
      } else if (pass == kRemoved && c.kind == CodeChange::kRemoved) {
        line = FillText(kRemovedPluItem,
                        {{"plu", number}, {"fiyatlar", LinesOf(*before)}});
      } else {
        continue;
      }
      const Status s = take(line + kReportLineEnd);
      if (!s.ok()) return s;
    }
  }
  return Status();
}

}  // namespace terazi
