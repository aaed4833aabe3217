#include "export/left_out.h"

#include <utility>

#include "platform/message_text.h"
#include "platform/unicode.h"
#include "texts/texts.h"

namespace terazi {

namespace {

const char* CommonFaultText(LineFault fault) {
  switch (fault) {
    case LineFault::kNone:
      return "";
    case LineFault::kBarcodeNotNumber:
      return kFaultBarcodeNotNumber;
    case LineFault::kNoPrice:
      return kFaultNoPrice;
    case LineFault::kPriceNotNumber:
      return kFaultPriceNotNumber;
    case LineFault::kPriceNegative:
      return kFaultPriceNegative;
    case LineFault::kPriceTooLong:
      break;
  }
  return nullptr;
}

}  // namespace

std::string NameForMessage(const TextValue& name) {
  if (name.null || name.text.empty()) return kNoName;
  return TextForMessage(Utf16ToU32(name.text), kShownNameChars);
}

std::string BarcodeForMessage(const TextValue& barcode) {
  return barcode.null
             ? ""
             : TextForMessage(Utf16ToU32(barcode.text), kShownNameChars);
}

const char* ScaleFaultText(LineFault fault) {
  const char* text = CommonFaultText(fault);
  return text != nullptr ? text : kFaultScalePriceTooLong;
}

const char* ListFaultText(LineFault fault) {
  const char* text = CommonFaultText(fault);
  return text != nullptr ? text : kFaultListPriceTooLong;
}

void LeftOutRows::Add(const ProductRow& row, LineFault scale, LineFault list) {
  if (scale == LineFault::kNone && list == LineFault::kNone) return;
  ++count_;
  if (listed_.size() >= kListed && !spool_.is_open()) return;
  Entry entry;
  entry.name = NameForMessage(row.name);
  entry.barcode = BarcodeForMessage(row.barcode);
  entry.scale = scale;
  entry.list = list;
  if (spool_.is_open()) spool_.Append(Line(entry) + "\r\n");
  if (listed_.size() < kListed) listed_.push_back(std::move(entry));
}

std::string LeftOutRows::Line(const Entry& e) {
  // When both files miss the row the scale's reason is told: its price
  // field is the narrower one.
  std::string reason;
  if (e.scale != LineFault::kNone) {
    reason = ScaleFaultText(e.scale);
    if (e.list == LineFault::kNone) {
      reason = reason + " " + kOnlyScaleFileMisses;
    }
  } else {
    reason = std::string(ListFaultText(e.list)) + " " + kOnlyListFileMisses;
  }
  return FillText(kLeftOutLine,
                  {{"ad", e.name}, {"barkod", e.barcode}, {"neden", reason}});
}

std::string LeftOutRows::Heading() const {
  return FillText(kLeftOutHeading, {{"sayı", std::to_string(count_)}});
}

std::string LeftOutRows::Report(size_t listed) const {
  if (count_ == 0) return "";
  if (listed > listed_.size()) listed = listed_.size();
  std::string text = Heading();
  for (size_t i = 0; i < listed; ++i) text += "\n" + Line(listed_[i]);
  if (count_ > listed) {
    text += "\n" +
            FillText(kLeftOutMore, {{"sayı", std::to_string(count_ - listed)}});
  }
  return text;
}

}  // namespace terazi
