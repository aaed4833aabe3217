#include "export/plu_clash.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "export/left_out.h"
#include "export/records.h"
#include "texts/texts.h"

namespace terazi {

namespace {

constexpr size_t kPluCodes = 10000;  // 0 to 9999
// A kept variant's sizes and places in the arenas fit its fields: at most
// kPluCodes * kPrices lines of a few dozen bytes and names of
// kKeptTextChars characters (two UTF-16 units at most each) are kept.
static_assert(2 * kKeptTextChars <= UINT8_MAX, "a kept name's size");
static_assert(uint64_t{kPluCodes} * PluClashes::kPrices * 2 * kKeptTextChars *
                      2 <=
                  UINT32_MAX,
              "a kept name's place, the blocks' unused ends included");
constexpr size_t kScalePluAt = std::char_traits<char>::length(kScaleLinePrefix);
// Counted from the end: only the name before it may take more than one byte
// a character in some code pages.
constexpr size_t kScalePriceFromEnd =
    kScalePriceWidth + std::char_traits<char>::length(kScaleLineSuffix);

// The PLU code's number: its digits, then spaces ("    " is 0).
uint16_t PluNumber(std::string_view scale_line) {
  uint16_t n = 0;
  for (char c : scale_line.substr(kScalePluAt, kPluWidth)) {
    if (c < '0' || c > '9') break;
    n = static_cast<uint16_t>(n * 10 + (c - '0'));
  }
  return n;
}

// The PLU list line's name field: after its first tab, up to the next.
std::string_view NameField(std::string_view plu_list_line) {
  const size_t begin = std::char_traits<char>::length(kPluListHead);
  return plu_list_line.substr(begin, plu_list_line.find('\t', begin) - begin);
}

uint32_t Hundredths(std::string_view scale_line) {
  uint32_t n = 0;
  for (char c : scale_line.substr(scale_line.size() - kScalePriceFromEnd,
                                  kScalePriceWidth)) {
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  return n;
}

}  // namespace

void AppendPriceForMessage(uint32_t hundredths, std::string* out) {
  char digits[10];
  char* const end = digits + sizeof digits;
  char* p = end;
  uint32_t units = hundredths / 100;
  do {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units > 0);
  out->append(p, static_cast<size_t>(end - p));
  const uint32_t cents = hundredths % 100;
  const char tail[] = {',', static_cast<char>('0' + cents / 10),
                       static_cast<char>('0' + cents % 10)};
  out->append(tail, sizeof tail);
}

std::string PriceForMessage(uint32_t hundredths) {
  std::string out;
  AppendPriceForMessage(hundredths, &out);
  return out;
}

void AppendPluLines(
    size_t lines, bool more,
    const std::function<void(size_t, std::string*)>& append_name,
    const std::function<uint32_t(size_t)>& hundredths, std::string* out) {
  // Each name is made after what is there, and stays only where it differs
  // from the last name shown.
  size_t last_name_at = 0;
  size_t last_name_size = 0;
  for (size_t i = 0; i < lines; ++i) {
    if (i > 0) *out += " / ";
    const size_t name_at = out->size();
    append_name(i, out);
    const size_t name_size = out->size() - name_at;
    const std::string_view made = *out;
    if (i > 0 &&
        made.substr(name_at) == made.substr(last_name_at, last_name_size)) {
      out->resize(name_at);
    } else {
      *out += ' ';
      last_name_at = name_at;
      last_name_size = name_size;
    }
    AppendPriceForMessage(hundredths(i), out);
  }
  if (more) (*out += ' ') += kClashMorePrices;
}

PluClashes::PluClashes() : entry_of_(kPluCodes, 0) {
  // Room for an entry for every code, asked for once, so that the entries
  // are never moved to grow; the names are kept in blocks as they come.
  entries_.reserve(kPluCodes);
  variants_.reserve(kPluCodes);
}

void PluClashes::Add(const ProductRowView& row, std::string_view scale_line,
                     std::string_view plu_list_line) {
  const std::string_view field = NameField(plu_list_line);
  NameBytes name;
  std::memset(name.bytes, ' ', sizeof name.bytes);
  field.copy(name.bytes, std::min(field.size(), kListNameWidth));
  name.size = field.size();
  Add(row, PluNumber(scale_line), Hundredths(scale_line), name);
}

void PluClashes::Add(const ProductRowView& row, uint16_t plu,
                     uint32_t hundredths, const NameBytes& name) {
  uint16_t& index = entry_of_[plu];
  if (index == 0) {
    entries_.emplace_back();
    variants_.emplace_back();
    index = static_cast<uint16_t>(entries_.size());
    entries_.back().plu = plu;
  }
  Entry& entry = entries_[index - 1];
  std::array<Variant, kPrices>& kept = variants_[index - 1];
  // Lines of different prices differ; the price is looked at first, so that
  // a code's many prices cost no reading of the names they were kept with.
  for (size_t i = 0; i < entry.variants; ++i) {
    if (entry.hundredths[i] == hundredths && kept[i].field_size == name.size &&
        std::memcmp(kept[i].field, name.bytes, kListNameWidth) == 0) {
      return;
    }
  }
  if (entry.variants == 1) ++clashing_;
  if (entry.variants == kPrices) {
    entry.more = true;
    return;
  }
  entry.hundredths[entry.variants] = hundredths;
  Variant& variant = kept[entry.variants++];
  variant.field_size = static_cast<uint8_t>(name.size);
  std::memcpy(variant.field, name.bytes, kListNameWidth);
  const std::u16string_view text = row.name.text;
  variant.name_null = row.name.null;
  variant.name_size = static_cast<uint8_t>(text.size());
  if (text.empty()) return;
  if (last_block_used_ + text.size() > kNameBlock) {
    name_blocks_.emplace_back(new char16_t[kNameBlock]);
    last_block_used_ = 0;
  }
  variant.name_at = static_cast<uint32_t>(
      (name_blocks_.size() - 1) * kNameBlock + last_block_used_);
  std::memcpy(name_blocks_.back().get() + last_block_used_, text.data(),
              text.size() * sizeof(char16_t));
  last_block_used_ += text.size();
}

TextView PluClashes::Name(const Variant& v) const {
  TextView name;
  name.null = v.name_null;
  if (v.name_size > 0) {
    name.text = std::u16string_view(
        name_blocks_[v.name_at / kNameBlock].get() + v.name_at % kNameBlock,
        v.name_size);
  }
  return name;
}

void PluClashes::AppendClashLine(size_t e, std::string* prices,
                                 std::string* out) const {
  const Entry& entry = entries_[e];
  prices->clear();
  AppendPluLines(
      entry.variants, entry.more,
      [this, e](size_t i, std::string* to) {
        AppendNameForMessage(Name(variants_[e][i]), to);
      },
      [&entry](size_t i) { return entry.hundredths[i]; }, prices);
  char plu[8];
  const char* const plu_end =
      std::to_chars(plu, plu + sizeof plu, entry.plu).ptr;
  FillText(kClashLine,
           {{"plu", std::string_view(plu, static_cast<size_t>(plu_end - plu))},
            {"fiyatlar", *prices}},
           out);
}

std::string PluClashes::Heading() const {
  return FillText(kClashHeading, {{"sayı", std::to_string(clashing_)}});
}

Status PluClashes::WriteLines(
    const std::function<Status(std::string_view line)>& take) const {
  std::string prices;
  std::string line;
  for (size_t e = 0; e < entries_.size(); ++e) {
    if (entries_[e].variants < 2) continue;
    line.clear();
    AppendClashLine(e, &prices, &line);
    line += kReportLineEnd;
    const Status s = take(line);
    if (!s.ok()) return s;
  }
  return Status();
}

std::string PluClashes::Report(size_t listed) const {
  ListedItems items;
  for (size_t e = 0; e < entries_.size(); ++e) {
    if (entries_[e].variants < 2) continue;
    items.Add([this, e] {
      std::string prices;
      std::string line;
      AppendClashLine(e, &prices, &line);
      return line;
    });
  }
  return items.Report(Heading(), kClashMore, listed);
}

}  // namespace terazi
