// The row's two lines as the row walk builds them (BuildLines into line
// buffers) on arbitrary name, barcode and price texts, set against a
// reference worked out here from the layout alone. The input is the three
// texts, UTF-8, separated by the byte 0xFF (never part of UTF-8): name 0xFF
// barcode 0xFF price. A missing text, or one that is the single byte 0xFE,
// is SQL NULL. Checked for every input:
//  - a line fails exactly for a barcode that is no number, a null or
//    non-numeric price, or a price whose text would be cut to its field
//    (the scale's: negative or more than 8 digits; the list's: more than 9
//    characters), with that fault, and a failed line leaves its buffer
//    empty whatever it held;
//  - each line built is, character for character, the reference's: the
//    scale line's 56 characters in the layout's columns, the PLU list
//    line's 21 fields, the PLU code, the name and the prices agreeing with
//    the row's texts, the prices uncut; neither holds a control character
//    other than the list's tabs (a name's control characters become spaces);
//  - the name is exact when the code page writes back every character of it
//    that a line holds;
//  - AppendAnsi gives one byte per character;
//  - a row left out of a file is reported on one line of the message's
//    list, without control characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "export/decimal.h"
#include "export/left_out.h"
#include "export/records.h"
#include "platform/codepage.h"
#include "platform/unicode.h"
#include "posdb/product_row.h"

namespace terazi {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

std::vector<std::string_view> Split(std::string_view in) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= in.size(); ++i) {
    if (i == in.size() || static_cast<unsigned char>(in[i]) == 0xFF) {
      parts.push_back(in.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool IsNull(const std::vector<std::string_view>& parts, size_t i) {
  return i >= parts.size() || parts[i] == "\xFE";
}

// The PLU code as the records layout words it: the barcode read as a
// number and written with the picture "#     " (the number's digits without
// leading zeros, nothing at all for zero, then five spaces), of which the
// first 4 characters count. The barcode is read as a number when it is
// ASCII digits with at most blanks around them; anything else fails.
bool ExpectedPlu(const TextValue& barcode, std::u32string* plu) {
  const std::u32string chars = Utf16ToU32(barcode.text);
  if (barcode.null || chars.size() != 4) return false;
  std::string text;
  for (char32_t c : chars) {
    if (c > 0x7F) return false;
    text += static_cast<char>(c);
  }
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return false;
  const std::string number =
      text.substr(begin, text.find_last_not_of(' ') + 1 - begin);
  if (number.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const unsigned long value = std::stoul(number);
  const std::string written =
      (value == 0 ? std::string() : std::to_string(value)) + "     ";
  *plu = Utf8ToU32(written.substr(0, 4));
  return true;
}

// The first `width` characters of the name, control characters (C0, DEL,
// C1) as spaces, as the code page gives them back.
std::u32string NamePart(const TextValue& name, size_t width) {
  std::u32string s = name.null ? U"" : Utf16ToU32(name.text).substr(0, width);
  for (char32_t& c : s) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = U' ';
  }
  std::string bytes;
  AppendAnsi(s, &bytes);
  return DecodeAnsi(bytes);
}

// Whether the code page writes back each of the first `width` characters of
// the name, control characters as the spaces they become.
bool NameExact(const TextValue& name, size_t width) {
  std::u32string s = name.null ? U"" : Utf16ToU32(name.text).substr(0, width);
  for (char32_t& c : s) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = U' ';
  }
  return NamePart(name, width) == s;
}

std::u32string Ascii(std::string_view s) { return Utf8ToU32(s); }

// "#00000000" for a price that fits it, and "#" (empty for zero).
std::u32string ScalePrice(const std::string& h) {
  return Ascii(std::string(8 - h.size(), '0') + h);
}
std::u32string ListPrice(const std::string& h) {
  return h == "0" ? U"" : Ascii(h);
}

// A plain "digits[.digits]" price in hundredths, worked out on the digits
// alone, to set against PriceInHundredths.
bool SimpleHundredths(std::string_view p, std::string* out) {
  size_t dot = p.find('.');
  std::string_view whole = p.substr(0, dot);
  std::string_view frac =
      dot == std::string_view::npos ? "" : p.substr(dot + 1);
  auto digits = [](std::string_view s) {
    for (char c : s)
      if (c < '0' || c > '9') return false;
    return true;
  };
  if (whole.empty() || whole.size() > 30 || !digits(whole) ||
      (dot != std::string_view::npos && (frac.empty() || !digits(frac)))) {
    return false;
  }
  std::string f(frac);
  f.resize(std::max<size_t>(f.size(), 3), '0');
  std::string n = std::string(whole) + f.substr(0, 2);
  if (f[2] >= '5') {  // halves away from zero
    size_t k = n.size();
    while (k > 0 && n[k - 1] == '9') n[--k] = '0';
    if (k == 0) {
      n.insert(0, "1");
    } else {
      ++n[k - 1];
    }
  }
  size_t z = n.find_first_not_of('0');
  *out = z == std::string::npos ? "0" : n.substr(z);
  return true;
}

void CheckAnsi(const std::u32string& text) {
  std::string bytes = "x";
  AppendAnsi(text, &bytes);
  Check(bytes.size() == text.size() + 1, "AppendAnsi: one byte per character");
}

}  // namespace
}  // namespace terazi

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace terazi;
  const std::vector<std::string_view> parts =
      Split(std::string_view(reinterpret_cast<const char*>(data), size));
  ProductRow row;
  if (!IsNull(parts, 0)) row.name = {false, Utf8ToUtf16(parts[0])};
  if (!IsNull(parts, 1)) row.barcode = {false, Utf8ToUtf16(parts[1])};
  if (!IsNull(parts, 2)) {
    row.price_null = false;
    row.price = std::string(parts[2]);
  }

  // Buffers that held a line before: a line not built leaves its own empty.
  LineBuffer scale_buffer;
  LineBuffer list_buffer;
  scale_buffer.size = list_buffer.size = 9;
  const LineFaults faults = BuildLines(row, &scale_buffer, &list_buffer);
  const LineFault scale_fault = faults.scale_line;
  const LineFault list_fault = faults.plu_list_line;
  const std::string scale(scale_buffer.line());
  const std::string list(list_buffer.line());
  if (!row.name.null) CheckAnsi(Utf16ToU32(row.name.text));

  std::u32string plu;
  std::string hundredths;
  LineFault row_fault = LineFault::kNone;
  if (!ExpectedPlu(row.barcode, &plu)) {
    row_fault = LineFault::kBarcodeNotNumber;
  } else if (row.price_null) {
    row_fault = LineFault::kNoPrice;
  } else if (!PriceInHundredths(row.price, &hundredths)) {
    row_fault = LineFault::kPriceNotNumber;
  }
  LineFault expected_scale = row_fault;
  LineFault expected_list = row_fault;
  if (row_fault == LineFault::kNone) {
    if (hundredths[0] == '-') {
      expected_scale = LineFault::kPriceNegative;
    } else if (hundredths.size() > 8) {
      expected_scale = LineFault::kPriceTooLong;
    }
    if (hundredths.size() > 9) expected_list = LineFault::kPriceTooLong;
  }
  Check(scale_fault == expected_scale, "the scale line's fault");
  Check(list_fault == expected_list, "the PLU list line's fault");
  if (scale_fault != LineFault::kNone) {
    Check(scale.empty(), "a failed scale line leaves its buffer empty");
  }
  if (list_fault != LineFault::kNone) {
    Check(list.empty(), "a failed list line leaves its buffer empty");
  }
  // The characters of the name that the lines built hold: the list's 25
  // when it is built, else the scale's 21, else none.
  const size_t name_held = list_fault == LineFault::kNone    ? 25
                           : scale_fault == LineFault::kNone ? 21
                                                             : 0;
  Check(faults.name_exact == NameExact(row.name, name_held),
        "the name is exact when every character it gives a line is");
  LeftOutRows left_out;
  left_out.Add(row, scale_fault, list_fault);
  const std::u32string report = Utf8ToU32(left_out.Report());
  const bool left_out_expected =
      scale_fault != LineFault::kNone || list_fault != LineFault::kNone;
  Check(left_out.count() == (left_out_expected ? 1u : 0u), "left-out count");
  Check(report.empty() != left_out_expected, "a report for a left-out row");
  size_t report_lines = report.empty() ? 0 : 1;
  for (char32_t c : report) {
    if (c == U'\n') {
      ++report_lines;
    } else {
      Check(c >= 0x20 && !(c >= 0x7F && c <= 0x9F),
            "no control characters in the report");
    }
  }
  Check(report_lines == (left_out_expected ? 2u : 0u),
        "a heading and one line for the row");
  if (row_fault != LineFault::kNone) return 0;

  const size_t first_digit = hundredths[0] == '-' ? 1 : 0;
  Check(hundredths == "0" ||
            (hundredths.find_first_not_of("0123456789", first_digit) ==
                 std::string::npos &&
             hundredths[first_digit] != '0'),
        "hundredths are plain digits without leading zeros or -0");
  std::string simple;
  if (SimpleHundredths(row.price, &simple)) {
    Check(simple == hundredths, "PriceInHundredths agrees on plain prices");
  }

  const std::u32string s = DecodeAnsi(scale);
  const std::u32string l = DecodeAnsi(list);
  if (scale_fault == LineFault::kNone) {
    Check(s.size() == 56, "the scale line has 56 characters");
    std::u32string name21 = NamePart(row.name, 21);
    name21.resize(21, U' ');
    Check(s == U"270" + plu + U"    " + name21 + plu + ScalePrice(hundredths) +
                   U"010000100004",
          "the scale line's columns");
    for (char32_t c : s) {
      Check(c >= 0x20 && c != 0x7F, "no control characters");
    }
    CheckAnsi(s);
  }
  if (list_fault != LineFault::kNone) return 0;

  std::vector<std::u32string> fields(1);
  for (char32_t c : l) {
    Check(c == U'\t' || (c >= 0x20 && c != 0x7F),
          "no control characters but tabs");
    if (c == U'\t') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  Check(fields.size() == 21, "the PLU list line has 21 fields");
  Check(fields[1] == NamePart(row.name, 25), "list name");
  Check(fields[3] == plu, "list PLU code");
  Check(fields[5] == ListPrice(hundredths), "list price");
  static const char32_t* const kFixed[21] = {
      U"0",  U"",       U"0",  U"",  U"7",      U"",  U"4",
      U"27", U" 0.000", U"14", U"0", U" 0.000", U"5", U"0",
      U"0",  U"0",      U"0",  U"0", U"0",      U"",  U"0"};
  for (int i = 0; i < 21; ++i) {
    if (i == 1 || i == 3 || i == 5) continue;
    Check(fields[i] == kFixed[i], "the list line's constant fields");
  }

  CheckAnsi(l);
  return 0;
}
