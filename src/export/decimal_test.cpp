#include "export/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace terazi {
namespace {

TEST(DecimalTest, PriceInHundredths) {
  const std::string e397_hundredths = "1" + std::string(399, '0');
  struct Case {
    std::string text;
    std::string hundredths;
  } cases[] = {
      // The forms the drivers deliver: DECIMAL, MONEY, integers, floats.
      {"12.50", "1250"},
      {"12.5000", "1250"},
      {"12.5", "1250"},
      {"12", "1200"},
      {"0", "0"},
      {"0.00", "0"},
      {"1234.56", "123456"},
      {"1234567.89", "123456789"},
      {"12345678.90", "1234567890"},
      {"-12.50", "-1250"},
      {"-12.5000", "-1250"},
      {"0012.50", "1250"},
      {"000.000", "0"},
      // Halves away from zero, in both directions.
      {"12.345", "1235"},
      {"12.3449", "1234"},
      {"12.34499999999999999999", "1234"},
      {"-12.345", "-1235"},
      {"-12.3449", "-1234"},
      {"0.125", "13"},
      {"-0.125", "-13"},
      {"0.005", "1"},
      {"-0.005", "-1"},
      {"0.00499", "0"},
      {"-0.001", "0"},
      {"-0", "0"},
      {"-0.00", "0"},
      {"+0.00", "0"},
      {"0.995", "100"},
      {"9.995", "1000"},
      {"-9.995", "-1000"},
      {"99999999.995", "10000000000"},
      // Exponents.
      {"1.0e-07", "0"},
      {"1E+3", "100000"},
      {"1e3", "100000"},
      {"1.5e-2", "2"},
      {"-1.5e-2", "-2"},
      {"2.5E-3", "0"},
      {"5e-3", "1"},
      {"-5e-3", "-1"},
      {"1.25E1", "1250"},
      {"1250e-2", "1250"},
      {"12.345e-0", "1235"},
      {"0e999999999", "0"},
      {"1e-999999999", "0"},
      {"7e-99999999999999999999999999", "0"},
      {"1.7976931348623157e+308", "17976931348623157" + std::string(294, '0')},
      {"1e397", e397_hundredths},
      // Blanks around the number, a plus sign, a bare point on either side.
      {"  12.5  ", "1250"},
      {"\t7\t", "700"},
      {"+3", "300"},
      {".5", "50"},
      {"-.5", "-50"},
      {"5.", "500"},
      {"5.e1", "5000"},
      {"123456789012345678901234567890.129",
       "12345678901234567890123456789013"},
      {"0." + std::string(1000, '0') + "5", "0"},
  };
  for (const Case& c : cases) {
    std::string hundredths = "stale";
    EXPECT_TRUE(PriceInHundredths(c.text, &hundredths)) << "input: " << c.text;
    EXPECT_EQ(hundredths, c.hundredths) << "input: " << c.text;
  }
}

TEST(DecimalTest, RejectsWhatIsNotANumber) {
  const char* const cases[] = {
      "",
      " ",
      "\t",
      "1.2.3",
      "1e",
      "1e+",
      "1e-",
      "e5",
      ".e5",
      ".",
      "-.",
      "+",
      "-",
      "abc",
      "--1",
      "+-1",
      "- 1",
      "1 000",
      "1,5",
      "12,50",
      "12.50 TL",
      "1e5.5",
      "1e 5",
      "NaN",
      "nan",
      "Infinity",
      "-inf",
      "0x10",
      "12\n",
      "\xD9\xA1\xD9\xA2",  // Arabic-Indic digits one and two
      "\xEF\xBC\x91",      // fullwidth digit one
      // More digits than any price has: refused, not built.
      "1e398",
      "1e999999999",
      "-1e99999999999999999999999999",
      "1e+2147483648",
  };
  for (const char* text : cases) {
    std::string hundredths;
    EXPECT_FALSE(PriceInHundredths(text, &hundredths)) << "input: " << text;
  }
  // A text holding a NUL is read whole, not up to the NUL.
  std::string hundredths;
  EXPECT_FALSE(PriceInHundredths(std::string_view("1\0"
                                                  "2",
                                                  3),
                                 &hundredths));
}

// The two halves apart: what the reading finds in a text, and how a number
// so read is rounded.
TEST(DecimalTest, ParseThenRound) {
  struct Case {
    std::string text;
    bool negative;
    std::string whole;
    std::string fraction;
    int64_t exponent;
    std::string hundredths;
  } cases[] = {
      {" 12.50 ", false, "12", "50", 0, "1250"},
      {"-.5", true, "", "5", 0, "-50"},
      {"+7.", false, "7", "", 0, "700"},
      {"1.0e-07", false, "1", "0", -7, "0"},
      {"5E-3", false, "5", "", -3, "1"},
      {"-0.0", true, "0", "0", 0, "0"},
      {"1e+3", false, "1", "", 3, "100000"},
  };
  for (const Case& c : cases) {
    DecimalText number;
    ASSERT_TRUE(ParseDecimal(c.text, &number)) << "text: " << c.text;
    EXPECT_EQ(number.negative, c.negative) << "text: " << c.text;
    EXPECT_EQ(number.whole, c.whole) << "text: " << c.text;
    EXPECT_EQ(number.fraction, c.fraction) << "text: " << c.text;
    EXPECT_EQ(number.exponent, c.exponent) << "text: " << c.text;
    std::string hundredths;
    ASSERT_TRUE(RoundToHundredths(number, &hundredths)) << "text: " << c.text;
    EXPECT_EQ(hundredths, c.hundredths) << "text: " << c.text;
  }
  DecimalText number;
  for (const char* text : {"", "-", ".", "1e", "1x", "1 2"}) {
    EXPECT_FALSE(ParseDecimal(text, &number)) << "text: " << text;
  }
  // Read, but too large to round.
  ASSERT_TRUE(ParseDecimal("1e999", &number));
  std::string hundredths;
  EXPECT_FALSE(RoundToHundredths(number, &hundredths));
}

// The short form gives what the general reading gives, for every text it
// takes, and leaves every other text to it: texts made of whole parts of 1
// to 17 digits (the longest it takes is 15) and fractions of 0 to 5 digits
// around the rounding's edges (4, 5 and 9 in the third place, carries through
// nines), with and without the point, and the forms it must refuse.
TEST(DecimalTest, ShortFormAsTheGeneralReading) {
  std::vector<std::string> texts = {
      "0",  "0.",  "00.005", "0.004999", ".5",   "-1.5", "+1", " 1",
      "1 ", "1e2", "1.5e1",  "1..5",     "1.5.", "1.5x", "",   "."};
  for (const char* whole : {"0", "7", "99", "1234", "999999999999999"}) {
    for (const char* fraction :
         {"", "0", "5", "49", "995", "994", "12345", "999", "0050", "005"}) {
      texts.push_back(whole);
      texts.push_back(std::string(whole) + "." + fraction);
    }
  }
  for (size_t digits = 1; digits <= 17; ++digits) {
    texts.push_back(std::string(digits, '9') + ".995");
    texts.push_back("1" + std::string(digits - 1, '0'));
  }
  size_t taken = 0;
  for (const std::string& text : texts) {
    std::string general;
    DecimalText number;
    const bool general_ok =
        ParseDecimal(text, &number) && RoundToHundredths(number, &general);
    char digits[kShortPriceDigits];
    const size_t n = ShortPriceInHundredths(text, digits);
    if (n == 0) continue;
    const std::string hundredths(digits, n);
    ++taken;
    ASSERT_TRUE(general_ok) << "input: " << text;
    EXPECT_EQ(hundredths, general) << "input: " << text;
    std::string through_price;
    ASSERT_TRUE(PriceInHundredths(text, &through_price)) << "input: " << text;
    EXPECT_EQ(through_price, general) << "input: " << text;
  }
  // Every whole part of up to 15 digits with a fraction went the short way.
  EXPECT_GE(taken, 5u * 10u * 2u);
  for (const char* refused : {".5", "-1.5", "+1", " 1", "1e2", "1..5",
                              "1234567890123456", "1234567890123456.5"}) {
    char digits[kShortPriceDigits];
    EXPECT_EQ(ShortPriceInHundredths(refused, digits), 0u)
        << "input: " << refused;
  }
}

}  // namespace
}  // namespace terazi
