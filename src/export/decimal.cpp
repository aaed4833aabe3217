#include "export/decimal.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace terazi {

namespace {

// A result longer than this many digits is refused rather than built. It is
// far above any price (SQL Server's widest DECIMAL has 38 digits, and the
// largest double, written out and multiplied by 100, has 311), yet keeps a
// text such as "1e999999999" from asking for gigabytes.
constexpr int64_t kMaxResultDigits = 400;

// Exponents are read with saturation at this magnitude, well past anything
// that could give an accepted result, so the arithmetic below cannot
// overflow whatever the number of exponent digits.
constexpr int64_t kExponentCap = int64_t{1} << 40;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseDecimal(std::string_view text, DecimalText *number) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  std::string_view s = text.substr(begin, end - begin);

  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const size_t whole_begin = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  const std::string_view whole = s.substr(whole_begin, i - whole_begin);
  std::string_view fraction;
  if (i < s.size() && s[i] == '.') {
    ++i;
    const size_t fraction_begin = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    fraction = s.substr(fraction_begin, i - fraction_begin);
  }
  if (whole.empty() && fraction.empty()) return false;

  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exponent_negative = s[i] == '-';
      ++i;
    }
    if (i == s.size() || !IsDigit(s[i])) return false;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (s[i] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != s.size()) return false;
  number->negative = negative;
  number->whole = whole;
  number->fraction = fraction;
  number->exponent = exponent;
  return true;
}

bool RoundToHundredths(const DecimalText &number, std::string *hundredths) {
  const std::string_view whole = number.whole;
  const std::string_view fraction = number.fraction;
  const bool negative = number.negative;
  // The mantissa's digits, whole part then fraction, read as one integer M;
  // the value is M * 10^(exponent - fraction digits), so the hundredths are
  // M * 10^shift before rounding.
  const size_t count = whole.size() + fraction.size();
  auto digit = [&](size_t k) {
    return k < whole.size() ? whole[k] : fraction[k - whole.size()];
  };
  size_t first = 0;  // first significant digit of M
  while (first < count && digit(first) == '0') ++first;
  const int64_t significant = static_cast<int64_t>(count - first);
  const int64_t shift =
      number.exponent - static_cast<int64_t>(fraction.size()) + 2;

  hundredths->clear();
  if (significant == 0) {
    hundredths->push_back('0');
    return true;
  }
  if (shift >= 0) {
    if (significant + shift > kMaxResultDigits) return false;
    if (negative) hundredths->push_back('-');
    for (size_t k = first; k < count; ++k) hundredths->push_back(digit(k));
    hundredths->append(static_cast<size_t>(shift), '0');
    return true;
  }

  // Dropping -shift digits off the right: the kept digits are the whole
  // number, and the first dropped digit alone decides the rounding, since
  // the dropped part is at least one half exactly when it is 5 or more.
  const int64_t kept = significant + shift;
  if (kept > kMaxResultDigits) return false;
  bool round_up = false;
  if (kept >= 0) round_up = digit(first + static_cast<size_t>(kept)) >= '5';
  if (kept <= 0) {
    hundredths->assign(negative && round_up ? "-1" : round_up ? "1" : "0");
    return true;
  }
  if (negative) hundredths->push_back('-');
  const size_t sign = hundredths->size();
  const size_t last = first + static_cast<size_t>(kept);
  for (size_t k = first; k < last; ++k) hundredths->push_back(digit(k));
  if (round_up) {
    // Carry from the right; a carry out of the leading digit adds a "1".
    size_t k = hundredths->size();
    while (k > sign && (*hundredths)[k - 1] == '9') (*hundredths)[--k] = '0';
    if (k > sign) {
      ++(*hundredths)[k - 1];
    } else {
      hundredths->insert(sign, 1, '1');
    }
  }
  return true;
}

size_t ShortPriceInHundredths(std::string_view text, char *digits) {
  uint64_t value;
  if (!ShortPriceValue(text, &value)) return 0;
  return static_cast<size_t>(
      std::to_chars(digits, digits + kShortPriceDigits, value).ptr - digits);
}

bool ShortPriceValue(std::string_view text, uint64_t *hundredths) {
  // Its hundredths then stay below 10^17, far inside 64 bits.
  constexpr size_t kMostWholeDigits = 15;
  const char *const p = text.data();
  const size_t size = text.size();
  const size_t whole_end = std::min(size, kMostWholeDigits + 1);
  size_t i = 0;
  uint64_t whole = 0;
  for (; i < whole_end; ++i) {
    const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
    if (digit > 9) break;
    whole = whole * 10 + digit;
  }
  if (i == 0 || i > kMostWholeDigits) return false;
  // The first two digits of the fraction, and the third, which alone
  // decides the rounding of a number that is not negative: what follows
  // it is a half or more exactly when it is 5 or more.
  unsigned fraction[3] = {0, 0, 0};
  if (i < size) {
    if (p[i] != '.') return false;
    for (size_t k = 0; ++i < size; ++k) {
      const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
      if (digit > 9) return false;
      if (k < 3) fraction[k] = digit;
    }
  }
  *hundredths =
      whole * 100 + fraction[0] * 10 + fraction[1] + (fraction[2] >= 5 ? 1 : 0);
  return true;
}

bool PriceInHundredths(std::string_view text, std::string *hundredths) {
  char digits[kShortPriceDigits];
  const size_t n = ShortPriceInHundredths(text, digits);
  if (n > 0) {
    hundredths->assign(digits, n);
    return true;
  }
  DecimalText number;
  return ParseDecimal(text, &number) && RoundToHundredths(number, hundredths);
}

}  // namespace terazi
