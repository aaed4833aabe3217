#include "export/inexact_names.h"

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
  items_.Add([&row] {
    return FillText(kInexactNameLine,
                    {{"ad", NameForMessage(row.name)},
                     {"barkod", BarcodeForMessage(row.barcode)}});
  });
}

std::string InexactNames::Heading(unsigned code_page) const {
  return FillText(kInexactNamesHeading, {{"sayı", std::to_string(count())},
                                         {"kod", std::to_string(code_page)}});
}

const char* InexactNames::Action(unsigned code_page) {
  return code_page == kTurkishCodePage ? kInexactNamesRemoveLetters
                                       : kInexactNamesSetLocale;
}

std::string InexactNames::Report(unsigned code_page, size_t listed) const {
  const std::string text =
      items_.Report(Heading(code_page), kInexactNamesMore, listed);
  return text.empty() ? text : text + "\n" + Action(code_page);
}

}  // namespace terazi
