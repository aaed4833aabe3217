#include "export/inexact_names.h"

#include <utility>

#include "export/left_out.h"
#include "texts/texts.h"

namespace terazi {
namespace {

constexpr unsigned kTurkishCodePage = 1254;

// FNV-1a over the name and the barcode, each UTF-16 unit whole; a null name
// is the empty one, as both are told "(adsız)".
uint64_t EntryHash(const ProductRow& row) {
  uint64_t hash = 14695981039346656037ull;
  const auto add = [&hash](uint32_t unit) {
    hash = (hash ^ unit) * 1099511628211ull;
  };
  for (char16_t c : row.name.text) add(c);
  // A value no unit has, between the two texts.
  add(0x10000);
  for (char16_t c : row.barcode.text) add(c);
  return hash;
}

}  // namespace

void InexactNames::Add(const ProductRow& row) {
  const uint64_t hash = EntryHash(row);
  if (seen_.count(hash) != 0) return;
  if (seen_.size() < kRemembered) seen_.insert(hash);
  ++count_;
  if (listed_.size() >= kListed && !spool_.is_open()) return;
  Entry entry;
  entry.name = NameForMessage(row.name);
  entry.barcode = BarcodeForMessage(row.barcode);
  if (spool_.is_open()) {
    spool_.Append(FillText(kInexactNameLine,
                           {{"ad", entry.name}, {"barkod", entry.barcode}}) +
                  "\r\n");
  }
  if (listed_.size() < kListed) listed_.push_back(std::move(entry));
}

std::string InexactNames::Heading(unsigned code_page) const {
  return FillText(kInexactNamesHeading, {{"sayı", std::to_string(count_)},
                                         {"kod", std::to_string(code_page)}});
}

const char* InexactNames::Action(unsigned code_page) {
  return code_page == kTurkishCodePage ? kInexactNamesRemoveLetters
                                       : kInexactNamesSetLocale;
}

std::string InexactNames::Report(unsigned code_page, size_t listed) const {
  if (count_ == 0) return "";
  if (listed > listed_.size()) listed = listed_.size();
  std::string text = Heading(code_page);
  for (size_t i = 0; i < listed; ++i) {
    const Entry& e = listed_[i];
    text += "\n" +
            FillText(kInexactNameLine, {{"ad", e.name}, {"barkod", e.barcode}});
  }
  if (count_ > listed) {
    text += "\n" +
            FillText(kLeftOutMore, {{"sayı", std::to_string(count_ - listed)}});
  }
  return text + "\n" + Action(code_page);
}

}  // namespace terazi
