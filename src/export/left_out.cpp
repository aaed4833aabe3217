#include "export/left_out.h"

#include <utility>

#include "platform/message_text.h"

namespace terazi {

namespace {

// Enough of a name to know the item by; the scale shows 21 characters.
constexpr size_t kShownNameChars = 40;
// A row keeps one character more than is shown, so that a longer name or
// barcode is still shown cut with "…".
static_assert(kShownNameChars < kKeptTextChars,
              "a row keeps more of a name than a message shows");

const char* CommonFaultText(LineFault fault) {
  switch (fault) {
    case LineFault::kNone:
      return "";
    case LineFault::kBarcodeNotNumber:
      return "barkod sayı değil";
    case LineFault::kNoPrice:
      return "fiyat yok";
    case LineFault::kPriceNotNumber:
      return "fiyat sayı değil";
    case LineFault::kPriceNegative:
      return "fiyat eksi";
    case LineFault::kPriceTooLong:
      break;
  }
  return nullptr;
}

}  // namespace

const char* ScaleFaultText(LineFault fault) {
  const char* text = CommonFaultText(fault);
  return text != nullptr ? text : "fiyat terazi alanına sığmıyor";
}

const char* ListFaultText(LineFault fault) {
  const char* text = CommonFaultText(fault);
  return text != nullptr ? text : "fiyat liste alanına sığmıyor";
}

void LeftOutRows::Add(const ProductRow& row, LineFault scale, LineFault list) {
  if (scale == LineFault::kNone && list == LineFault::kNone) return;
  ++count_;
  if (listed_.size() >= kListed) return;
  Entry entry;
  entry.name = row.name.null || row.name.text.empty()
                   ? "(adsız)"
                   : TextForMessage(row.name.text, kShownNameChars);
  entry.barcode =
      row.barcode.null ? "" : TextForMessage(row.barcode.text, kShownNameChars);
  entry.scale = scale;
  entry.list = list;
  listed_.push_back(std::move(entry));
}

std::string LeftOutRows::Report() const {
  if (count_ == 0) return "";
  std::string text =
      std::to_string(count_) + " ürün terazi dosyalarına yazılamadı:";
  for (const Entry& e : listed_) {
    text += "\n" + e.name + " (barkod \"" + e.barcode + "\"): ";
    // When both files miss the row the scale's reason is told: its price
    // field is the narrower one.
    if (e.scale != LineFault::kNone) {
      text += ScaleFaultText(e.scale);
      if (e.list == LineFault::kNone) {
        text += " (yalnız TERAZI.txt dosyasında eksik)";
      }
    } else {
      text += ListFaultText(e.list);
      text += " (yalnız PLU LİSTE.txp dosyasında eksik)";
    }
  }
  if (count_ > listed_.size()) {
    text += "\nve " + std::to_string(count_ - listed_.size()) + " ürün daha.";
  }
  return text;
}

}  // namespace terazi
