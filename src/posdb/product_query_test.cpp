#include "posdb/product_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terazi {
namespace {

TEST(ProductQueryTest, QueryTextIsOneLineOf407Characters) {
  const std::string query = kProductQuery;
  EXPECT_EQ(query.size(), 407u);
  EXPECT_EQ(query.find_first_of("\r\n\t"), std::string::npos);
  EXPECT_EQ(query.compare(0, 7, "SELECT "), 0);
  EXPECT_EQ(query.substr(query.size() - 36),
            "where MenuItems.Barcode  is not null");
}

TEST(ProductQueryTest, QueryTextKeepsItsRunsOfBlanks) {
  // Each run of two or more blanks, with the word before it.
  struct Run {
    std::string after;
    size_t blanks;
  };
  std::vector<Run> runs;
  const std::string query = kProductQuery;
  for (size_t i = 0; i < query.size();) {
    if (query[i] != ' ') {
      ++i;
      continue;
    }
    size_t end = query.find_first_not_of(' ', i);
    if (end - i > 1) {
      const size_t word = query.rfind(' ', i - 1);
      runs.push_back({query.substr(word + 1, i - word - 1), end - i});
    }
    i = end;
  }
  ASSERT_EQ(runs.size(), 4u) << query;
  EXPECT_EQ(runs[0].after, "FROM");
  EXPECT_EQ(runs[0].blanks, 5u);
  EXPECT_EQ(runs[1].after, "JOIN");
  EXPECT_EQ(runs[1].blanks, 3u);
  EXPECT_EQ(runs[2].after, "JOIN");
  EXPECT_EQ(runs[2].blanks, 19u);
  EXPECT_EQ(runs[3].after, "MenuItems.Barcode");
  EXPECT_EQ(runs[3].blanks, 2u);
}

// Which way each driver's rows leave it; the SQLite3 driver's and FreeTDS's
// are also held by the tests that read through them.
TEST(ProductQueryTest, ChoosesTheFetchModeByDriverAndColumnSizes) {
  const FetchMode kArray = FetchMode::kRowArray;
  const FetchMode kGetData = FetchMode::kGetData;
  const struct {
    const char* driver;
    size_t barcode, name, price;
    FetchMode mode;
  } cases[] = {
      // FreeTDS: nvarchar(n) and decimal fit; nvarchar(max) (size 0) is cut
      // by the server at its TextSize and held whole by the driver.
      {"libtdsodbc.so", 50, 50, 18, kArray},
      {"libtdsodbc.so", 0, 0, 18, kArray},
      {"libtdsodbc.so", 4000, 4000, 38, kArray},
      // The SQLite3 driver declares TEXT 65536 long and converts a value
      // once for a bound buffer.
      {"libsqlite3odbc.so", 65536, 65536, 18, kArray},
      {"sqlite3odbc.dll", 65536, 65536, 18, kArray},
      // Any other driver: a row array only where every value fits.
      {"msodbcsql18.dll", 50, 82, 18, kArray},
      {"msodbcsql18.dll", 50, 82, 61, kArray},
      {"msodbcsql18.dll", 50, 82, 62, kGetData},
      {"msodbcsql18.dll", 50, 83, 18, kGetData},
      {"msodbcsql18.dll", 83, 50, 18, kGetData},
      {"msodbcsql18.dll", 0, 50, 18, kGetData},
      {"sqlsrv32.dll", 50, 0, 18, kGetData},
      {"sqlsrv32.dll", 50, 50, 0, kGetData},
      {"", 4000, 4000, 18, kGetData},
      {"", 20, 40, 18, kArray},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseFetchMode(c.driver, c.barcode, c.name, c.price), c.mode)
        << c.driver << " " << c.barcode << " " << c.name << " " << c.price;
  }
}

}  // namespace
}  // namespace terazi
