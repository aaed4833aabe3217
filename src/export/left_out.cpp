/*
 * Turns a row's name, barcode and per-file line faults into the Turkish text of the rows-left-out
 * list. The fault wording comes from one shared switch, and only the too-long price differs
 * between the scale file and the PLU list. LeftOutRows::Add hands ListedItems a lambda, so a row's
 * line is built only while it is kept or spooled. Report passes the count-bearing heading and the
 * "more" text to ListedItems::Report.
 */
#include "export/left_out.h"

#include "platform/message_text.h"
#include "texts/texts.h"

namespace terazi {

namespace {

// Returns nullptr for kPriceTooLong, and for any value the switch does not match; that null tells
// each caller to use its own file's wording.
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

void AppendNameForMessage(const TextView& name, std::string* out) {
  // A null name and an empty one both read kNoName, so the list never tells them apart.
  if (name.null || name.text.empty()) {
    *out += kNoName;
  } else {
    AppendTextForMessage(name.text, kShownNameChars, out);
  }
}

std::string NameForMessage(const TextValue& name) {
  std::string out;
  AppendNameForMessage({name.null, name.text}, &out);
  return out;
}

std::string BarcodeForMessage(const TextValue& barcode) {
  std::string out;
  // A null barcode leaves the text empty, and it shows as "" inside the line's quotes.
  if (!barcode.null) AppendTextForMessage(barcode.text, kShownNameChars, &out);
  return out;
}

const char* ScaleFaultText(LineFault fault) {
  const char* text = CommonFaultText(fault);
  // For example, kPriceTooLong gives kFaultScalePriceTooLong, and every other fault keeps the
  // shared text.
  return text != nullptr ? text : kFaultScalePriceTooLong;
}

const char* ListFaultText(LineFault fault) {
  const char* text = CommonFaultText(fault);
  return text != nullptr ? text : kFaultListPriceTooLong;
}

void LeftOutRows::Add(const ProductRow& row, LineFault scale, LineFault list) {
  if (scale == LineFault::kNone && list == LineFault::kNone) return;
  // The lambda holds `row` by reference, but Add calls it at once or not at all, so `row` is still
  // alive when it runs.
  items_.Add([&] { return Line(row, scale, list); });
}

std::string LeftOutRows::Line(const ProductRow& row, LineFault scale,
                              LineFault list) {
  // When both files miss the row the scale's reason is told: its price
  // field is the narrower one.
  std::string reason;
  // Scale kPriceNegative with list kNone gives "fiyat eksi" plus the note that only TERAZI.txt
  // misses the row. Scale kNone with list kPriceTooLong takes the list's wording plus the PLU list
  // note.
  if (scale != LineFault::kNone) {
    reason = ScaleFaultText(scale);
    if (list == LineFault::kNone) {
      reason = reason + " " + kOnlyScaleFileMisses;
    }
  } else {
    reason = std::string(ListFaultText(list)) + " " + kOnlyListFileMisses;
  }
  return FillText(kLeftOutLine, {{"ad", NameForMessage(row.name)},
                                 {"barkod", BarcodeForMessage(row.barcode)},
                                 {"neden", reason}});
}

std::string LeftOutRows::Heading() const {
  // The count covers every row noted, not only the ones listed.
  return FillText(kLeftOutHeading, {{"sayı", std::to_string(count())}});
}

std::string LeftOutRows::Report(size_t listed) const {
  return items_.Report(Heading(), kLeftOutMore, listed);
}

}  // namespace terazi
