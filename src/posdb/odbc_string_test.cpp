/*
 * Checks OdbcStringBuilder through its public calls only: what each value form writes or refuses
 * for a single value, that the first failure sticks while later pairs are ignored, and the pair
 * order and closing ';' of a full string. Refusals are also checked for never repeating the
 * refused value in their message.
 */
#include "posdb/odbc_string.h"

#include <gtest/gtest.h>

#include <string>

namespace terazi {
namespace {

using namespace std::string_literals;

// One value in each form: what is written for it, or that it fails.
TEST(OdbcStringBuilderTest, WritesEachValueInItsForm) {
  struct Case {
    ValueForm form;
    std::string value;
    std::string expected;  // "" when the value fails
  } cases[] = {
      {ValueForm::kBraced, "s", "K=s"},
      {ValueForm::kBraced, "", "K="},
      {ValueForm::kBraced, "a;b", "K={a;b};"},
      {ValueForm::kBraced, " a", "K={ a};"},
      {ValueForm::kBraced, "a ", "K={a };"},
      {ValueForm::kBraced, "{a", "K={{a};"},
      {ValueForm::kBraced, "a}b", "K=a}b"},
      {ValueForm::kBraced, "a;}", ""},
      {ValueForm::kBraced, "a\0b"s, ""},
      {ValueForm::kPlain, "{a}", ""},
      {ValueForm::kPlain, "a;b", ""},
      {ValueForm::kPlain, " a}", "K= a}"},
      {ValueForm::kPlain, "a\0b"s, ""},
  };
  // Each case uses a fresh builder with the one key K, so Finish shows exactly how that value is
  // written; in kBraced "a}b" stays bare because nothing forces braces, while "a;}" needs them and
  // holds '}', so it fails.
  for (const Case& c : cases) {
    OdbcStringBuilder odbc(c.form);
    odbc.Add("K", c.value);
    // Preset so that a failing Finish can be seen to leave *out unwritten.
    std::string out = "untouched";
    const Status s = odbc.Finish(&out);
    if (c.expected.empty()) {
      EXPECT_FALSE(s.ok()) << "value: " << c.value;
      EXPECT_EQ(out, "untouched") << "value: " << c.value;
      EXPECT_EQ(s.message().find(c.value), std::string::npos)
          << "the message repeats the value: " << c.value;
    } else {
      EXPECT_TRUE(s.ok()) << s.message() << "\nvalue: " << c.value;
      EXPECT_EQ(out, c.expected) << "value: " << c.value;
    }
  }
}

// The first failure is the string's: later pairs, good or bad, change
// nothing.
TEST(OdbcStringBuilderTest, KeepsTheFirstFailure) {
  OdbcStringBuilder odbc(ValueForm::kBraced);
  odbc.AddDriver("FreeTDS");
  odbc.Add("UID", "u");
  EXPECT_TRUE(odbc.status().ok());
  // The ';' forces braces and the '}' then refuses PWD in kBraced form; the bad key, the overlong
  // driver name and Server that follow are all skipped.
  odbc.Add("PWD", "p;}");
  odbc.Add("A=B", "x");
  odbc.AddDriver(std::string(300, 'd'));
  odbc.Add("Server", "s");
  std::string out;
  const Status s = odbc.Finish(&out);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.message(),
            "Ayardaki PWD değeri \"}\" içeriyor ve bu ODBC sürücüsü böyle "
            "bir değeri güvenle alamaz.");
  EXPECT_EQ(odbc.status().message(), s.message());
  // Finish returned the kept failure before writing anything, so out stays empty.
  EXPECT_TRUE(out.empty());
}

TEST(OdbcStringBuilderTest, WritesDriverAndKeysInOrder) {
  OdbcStringBuilder odbc(ValueForm::kBraced);
  odbc.AddDriver("ODBC Driver 18 for SQL Server");
  odbc.Add("Server", "s");
  odbc.Add("PWD", "a;b");
  std::string out;
  ASSERT_TRUE(odbc.Finish(&out).ok());
  // The trailing ';' is added by Finish because PWD, the last value, was braced.
  EXPECT_EQ(out, "DRIVER={ODBC Driver 18 for SQL Server};Server=s;PWD={a;b};");

  struct Refused {
    std::string name;
    const char* why;
  } refused[] = {
      {"a}b", "the ODBC driver name holds '}', ';' or a NUL"},
      {"a;b", "the ODBC driver name holds '}', ';' or a NUL"},
      {"a\0b"s, "the ODBC driver name holds '}', ';' or a NUL"},
  };
  for (const Refused& c : refused) {
    // The name checks in AddDriver do not depend on the form, so kPlain serves here.
    OdbcStringBuilder bad(ValueForm::kPlain);
    bad.AddDriver(c.name);
    EXPECT_EQ(bad.status().message(), c.why) << "name: " << c.name;
  }
  OdbcStringBuilder longest(ValueForm::kPlain);
  longest.AddDriver(std::string(255, 'd'));
  EXPECT_TRUE(longest.status().ok());
  // The 255-byte limit is inclusive; this second call still runs its checks because the first left
  // the status ok.
  longest.AddDriver(std::string(256, 'd'));
  EXPECT_FALSE(longest.status().ok());
}

}  // namespace
}  // namespace terazi
