#include "export/inexact_names.h"

#include <utility>

#include "export/left_out.h"
#include "texts/texts.h"

namespace terazi {

void InexactNames::Add(const ProductRow& row) {
  ++count_;
  if (listed_.size() >= kListed) return;
  Entry entry;
  entry.name = NameForMessage(row.name);
  entry.barcode = BarcodeForMessage(row.barcode);
  listed_.push_back(std::move(entry));
}

std::string InexactNames::Report(unsigned code_page, size_t listed) const {
  if (count_ == 0) return "";
  if (listed > listed_.size()) listed = listed_.size();
  std::string text = FillText(
      kInexactNamesHeading,
      {{"sayı", std::to_string(count_)}, {"kod", std::to_string(code_page)}});
  for (size_t i = 0; i < listed; ++i) {
    const Entry& e = listed_[i];
    text += "\n" +
            FillText(kInexactNameLine, {{"ad", e.name}, {"barkod", e.barcode}});
  }
  if (count_ > listed) {
    text += "\n" +
            FillText(kLeftOutMore, {{"sayı", std::to_string(count_ - listed)}});
  }
  return text;
}

}  // namespace terazi
