#include "export/plu_clash.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

std::string PriceForMessage(uint32_t hundredths) {
  std::string cents = std::to_string(hundredths % 100);
  if (cents.size() < 2) cents.insert(0, 1, '0');
  return std::to_string(hundredths / 100) + "," + cents;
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

TextValue PluClashes::Name(const Variant& v) const {
  TextValue name;
  name.null = v.name_null;
  if (v.name_size > 0) {
    name.text.assign(
        name_blocks_[v.name_at / kNameBlock].get() + v.name_at % kNameBlock,
        v.name_size);
  }
  return name;
}

std::string PluClashes::ClashLine(size_t e) const {
  const Entry& entry = entries_[e];
  std::string prices;
  std::string last_name;
  for (size_t i = 0; i < entry.variants; ++i) {
    if (i > 0) prices += " / ";
    // A name is told again only where it changes.
    std::string name = NameForMessage(Name(variants_[e][i]));
    if (i == 0 || name != last_name) prices += name + " ";
    last_name = std::move(name);
    prices += PriceForMessage(entry.hundredths[i]);
  }
  if (entry.more) prices = prices + " " + kClashMorePrices;
  return FillText(kClashLine,
                  {{"plu", std::to_string(entry.plu)}, {"fiyatlar", prices}});
}

std::string PluClashes::Heading() const {
  return FillText(kClashHeading, {{"sayı", std::to_string(clashing_)}});
}

Status PluClashes::WriteLines(
    const std::function<Status(std::string_view line)>& take) const {
  for (size_t e = 0; e < entries_.size(); ++e) {
    if (entries_[e].variants < 2) continue;
    const Status s = take(ClashLine(e) + kReportLineEnd);
    if (!s.ok()) return s;
  }
  return Status();
}

std::string PluClashes::Report(size_t listed) const {
  ListedItems items;
  for (size_t e = 0; e < entries_.size(); ++e) {
    if (entries_[e].variants < 2) continue;
    items.Add([this, e] { return ClashLine(e); });
  }
  return items.Report(Heading(), kClashMore, listed);
}

}  // namespace terazi
