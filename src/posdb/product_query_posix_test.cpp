// The product query against a real SQLite database through the unixODBC
// driver manager and the SQLite3 driver.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <map>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "posdb/odbc.h"
#include "posdb/product_query.h"
#include "testing/pos_tables.h"
#include "testing/row_by_row.h"

namespace terazi {
namespace {

// Each test gets its own directory under /tmp; every database path handed out by Spec is recorded
// in files_ so TearDown can remove it, and MakeDatabase leaves connection_ open on the file it
// built.
class SqliteProductQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // As the program does: the driver manager hands statements to the
    // 8-bit SQLite3 driver in the text encoding of LC_CTYPE.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array; after the
    // call it holds the created directory's path.
    char pattern[] = "/tmp/terazi-query-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The files go first because rmdir fails on a directory that is not empty. unlink's result is
    // ignored, so a recorded path that was never created, or one listed twice, is passed over.
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(dir_.c_str());
  }

  // Every call records the path for cleanup, even when another call already recorded the same file
  // name.
  OdbcConnectSpec Spec(const std::string& file_name) {
    const std::string path = dir_ + "/" + file_name;
    files_.push_back(path);
    OdbcConnectSpec spec;
    spec.connection_string = "Driver=SQLite3;Database=" + path + ";StepAPI=1";
    spec.is_sqlite = true;
    spec.sqlite_database = path;
    return spec;
  }

  // The database of MakeDatabase through the tests' ODBC driver, which
  // hands each call to the SQLite3 driver and answers as `keys` (its own
  // connection string keys) ask.
  OdbcConnectSpec ThroughTestDriver(const std::string& keys,
                                    const std::string& file_name = "pos.db") {
    // The path and the cleanup come from Spec; only the connection string is replaced. It names
    // the test driver the build supplies and appends the test's own keys last.
    OdbcConnectSpec spec = Spec(file_name);
    spec.connection_string = std::string("Driver=") + TERAZI_TEST_ODBC_DRIVER +
                             ";Database=" + spec.sqlite_database +
                             ";StepAPI=1;" + keys;
    return spec;
  }

  // Makes the database, then opens `connection_` on it afresh.
  void MakeDatabase(const std::vector<std::u16string>& statements,
                    const std::string& file_name = "pos.db") {
    // The inner block ends the maker connection before connection_ opens the same file. The
    // ASSERTs here return only from this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    const OdbcConnectSpec spec = Spec(file_name);
    {
      OdbcConnection maker;
      Status s = maker.Open(spec);
      ASSERT_TRUE(s.ok()) << s.message();
      for (const std::u16string& sql : statements) {
        s = maker.Execute(sql);
        ASSERT_TRUE(s.ok()) << Utf16ToUtf8(sql) << ": " << s.message();
      }
    }
    Status s = connection_.Open(spec);
    ASSERT_TRUE(s.ok()) << s.message();
  }

  // One item with one portion and one price; a null pointer is SQL NULL.
  static std::vector<std::u16string> Item(int id, const char16_t* name,
                                          const char16_t* barcode,
                                          const char16_t* price) {
    // A null pointer becomes the bare NULL keyword, and any other text becomes a quoted literal.
    // The price is spliced in as raw SQL, so a caller that wants a text price writes the quotes
    // itself.
    auto literal = [](const char16_t* text) {
      return text == nullptr ? std::u16string(u"NULL")
                             : TextLiteral(Utf16ToUtf8(text));
    };
    return PosItem(id, literal(name), literal(barcode),
                   price == nullptr ? std::u16string(u"NULL") : price);
  }

  // Every row of the query as "name|price", keyed by barcode.
  std::map<std::string, std::string> ReadAll(FetchMode mode) {
    // Rows are read one by one through RowByRow, and the loop stops at the first failure or when
    // no row is left. Because the map is keyed by barcode, a repeated barcode would hide a row;
    // the count check flags it instead.
    std::map<std::string, std::string> rows;
    ProductQuery query;
    RowByRow one_by_one(&query);
    Status s = query.Open(connection_, mode);
    EXPECT_TRUE(s.ok()) << s.message();
    ProductRow row;
    for (;;) {
      bool has_row = false;
      s = one_by_one.Next(&row, &has_row);
      EXPECT_TRUE(s.ok()) << s.message();
      if (!s.ok() || !has_row) break;
      EXPECT_FALSE(row.barcode.null);
      const std::string barcode = Utf16ToUtf8(row.barcode.text);
      EXPECT_EQ(rows.count(barcode), 0u) << barcode;
      rows[barcode] = (row.name.null ? "NULL" : Utf16ToUtf8(row.name.text)) +
                      "|" + (row.price_null ? "NULL" : row.price);
    }
    return rows;
  }

  std::string dir_;
  std::vector<std::string> files_;
  OdbcConnection connection_;
};

// Item 5 has a NULL barcode, so the query's filter drops it and five rows are expected. Item 6's
// empty barcode is not NULL and is kept. The prices are the driver's own text of each stored
// value, for example 12.50 read back as 12.5 and 0.0000001 as 1.0e-07.
TEST_F(SqliteProductQueryTest, ReadsTheThreeFieldsAsTheDriverDeliversThem) {
  std::u16string long_name(600, u'ş');
  long_name += u"\U0001F355";  // a surrogate pair, one character
  std::vector<std::u16string> sql = PosTables();
  for (const auto& items :
       {Item(1, u"Çay", u"0001", u"12.50"),
        Item(2, long_name.c_str(), u"0002", u"0.0000001"),
        Item(3, nullptr, u"12 4", nullptr), Item(4, u"", u"12345", u"3.00"),
        Item(5, u"Yok", nullptr, u"1"), Item(6, u"İÖÜĞ", u"", u"'abc'")}) {
    sql.insert(sql.end(), items.begin(), items.end());
  }
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(sql));
  // A row keeps the first kKeptTextChars characters of a name.
  const std::map<std::string, std::string> expected = {
      {"0001", "Çay|12.5"},
      {"0002", Utf16ToUtf8(long_name.substr(0, kKeptTextChars)) + "|1.0e-07"},
      {"12 4", "NULL|NULL"},
      {"12345", "|3"},
      {"", "İÖÜĞ|abc"},
  };
  // Each way of reading must give the same map, including the name cut to its kept characters.
  for (FetchMode mode :
       {FetchMode::kAuto, FetchMode::kRowArray, FetchMode::kGetData}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(ReadAll(mode), expected);
  }
  ProductQuery query;
  ASSERT_TRUE(query.Open(connection_).ok());
  // The SQLite3 driver declares TEXT columns 65536 characters long and
  // tells a cut value's length: its rows come in row arrays.
  EXPECT_EQ(query.mode(), FetchMode::kRowArray);
}

// The 600 rows span several fetches: a row array brings 256, 256 and 88 rows. substr(1) of 10000 +
// i gives a four-digit, zero-padded barcode, for example 7 gives 10007, which gives 0007.
TEST_F(SqliteProductQueryTest, RowArrayCrossesFetchBoundaries) {
  std::vector<std::u16string> sql = PosTables();
  // The 600 items' inserts run in one transaction, closed by the COMMIT below.
  sql.push_back(u"BEGIN");
  std::map<std::string, std::string> expected;
  for (int i = 1; i <= 600; ++i) {
    const std::string barcode = std::to_string(10000 + i).substr(1);
    const std::string name = "Ürün " + std::to_string(i);
    const std::string price = std::to_string(i) + ".25";
    const auto items =
        Item(i, Utf8ToUtf16(name).c_str(), Utf8ToUtf16(barcode).c_str(),
             Utf8ToUtf16(price).c_str());
    sql.insert(sql.end(), items.begin(), items.end());
    expected[barcode] = name + "|" + price;
  }
  sql.push_back(u"COMMIT");
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(sql));
  for (FetchMode mode : {FetchMode::kRowArray, FetchMode::kGetData}) {
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(ReadAll(mode), expected);
  }
}

// Sets filled one after another each keep their own rows: a fetch touches
// only the set it fills.
TEST_F(SqliteProductQueryTest, EachSetKeepsItsRowsWhileTheNextIsFilled) {
  std::vector<std::u16string> sql = PosTables();
  sql.push_back(u"BEGIN");
  std::vector<std::string> barcodes;
  for (int i = 1; i <= 600; ++i) {
    barcodes.push_back(std::to_string(10000 + i).substr(1));
    const auto items = Item(i, u"Ürün", Utf8ToUtf16(barcodes.back()).c_str(),
                            Utf8ToUtf16(std::to_string(i)).c_str());
    sql.insert(sql.end(), items.begin(), items.end());
  }
  sql.push_back(u"COMMIT");
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(sql));
  for (FetchMode mode : {FetchMode::kRowArray, FetchMode::kGetData}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // With a row array, the fetches bring 256, 256, 88 and then 0 rows with last set, which fills
    // four sets. One-by-one reading meets SQL_NO_DATA inside the third call and stops at three
    // sets.
    ProductQuery query;
    ASSERT_TRUE(query.Open(connection_, mode).ok());
    std::vector<FetchedRows> sets(4);
    size_t filled = 0;
    for (bool last = false; !last; ++filled) {
      // This runs before each fetch, so a walk that needed a fifth set fails here instead of
      // writing past the vector.
      ASSERT_LT(filled, sets.size());
      const Status s = query.Fetch(&sets[filled], &last);
      ASSERT_TRUE(s.ok()) << s.message();
    }
    std::vector<std::string> read;
    ProductRow row;
    for (size_t set = 0; set < filled; ++set) {
      for (size_t i = 0; i < sets[set].size(); ++i) {
        sets[set].Read(i, &row);
        read.push_back(Utf16ToUtf8(row.barcode.text));
        // Item i was given price i, so the check expects the rows to arrive in the order they were
        // inserted.
        EXPECT_EQ(row.price, std::to_string(read.size()));
      }
    }
    EXPECT_EQ(read, barcodes);
    // After the last set, a fetch brings nothing.
    bool last = false;
    // Fetch returns early because done_ is set, clearing sets[0]'s count without touching the
    // driver.
    ASSERT_TRUE(query.Fetch(&sets[0], &last).ok());
    EXPECT_TRUE(last);
    EXPECT_EQ(sets[0].size(), 0u);
  }
}

TEST_F(SqliteProductQueryTest, KeepsTextsAndPricesUpToTheirBounds) {
  // The text buffer holds 2k UTF-16 units, and the cases sit on either side of that and of k
  // characters.
  const size_t k = kKeptTextChars;
  const std::u16string a(k, u'a');
  const std::u16string pizza = u"\U0001F355";  // a surrogate pair
  std::u16string pairs;
  for (size_t i = 0; i + 1 < k; ++i) pairs += pizza;
  struct Case {
    const char* what;
    std::u16string name;
    std::u16string barcode;
    std::u16string price;  // SQL
  };
  const std::vector<Case> cases = {
      {"bound - 1", a.substr(1), u"0001", u"1.5"},
      {"bound", a, u"0002", u"1.5"},
      {"bound + 1", a + u"b", u"0003", u"1.5"},
      {"pair as the last kept character", a.substr(1) + pizza, u"0004", u"1.5"},
      {"pair across the bound", a.substr(1) + pizza + u"x", u"0005", u"1.5"},
      {"pair just past the bound", a + pizza, u"0006", u"1.5"},
      {"pair across the units read", pairs + u"b" + pizza + u"cc", u"0007",
       u"1.5"},
      {"tab as the last kept character", a.substr(1) + u"\t", u"0008", u"1.5"},
      {"tab across the bound", a.substr(1) + u"\tz", u"0009", u"1.5"},
      {"long barcode", u"Su", u"1" + a + a, u"1.5"},
      {"price at its bound", u"Fiyat", u"0010",
       u"'" + std::u16string(kKeptPriceChars, u'x') + u"'"},
      {"price past its bound", u"Fiyat", u"0011",
       u"'" + std::u16string(kKeptPriceChars + 1, u'x') + u"'"},
  };
  std::vector<std::u16string> sql = PosTables();
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto items = Item(static_cast<int>(i + 1), cases[i].name.c_str(),
                            cases[i].barcode.c_str(), cases[i].price.c_str());
    sql.insert(sql.end(), items.begin(), items.end());
  }
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(sql));
  // kAuto is left out because it resolves to one of these two.
  for (FetchMode mode : {FetchMode::kRowArray, FetchMode::kGetData}) {
    ProductQuery query;
    RowByRow one_by_one(&query);
    ASSERT_TRUE(query.Open(connection_, mode).ok());
    ProductRow row;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", mode " +
                   std::to_string(static_cast<int>(mode)));
      bool has_row = false;
      ASSERT_TRUE(one_by_one.Next(&row, &has_row).ok());
      ASSERT_TRUE(has_row);
      // What the whole value gives, cut to the kept characters.
      EXPECT_EQ(Utf16ToU32(row.name.text), Utf16ToU32(c.name).substr(0, k));
      EXPECT_EQ(Utf16ToU32(row.barcode.text),
                Utf16ToU32(c.barcode).substr(0, k));
      // The SQL includes two quotes, so the text is too long exactly when it exceeds
      // kKeptPriceChars. A text of kKeptPriceChars + 1 still fits the kKeptPriceChars + 2 byte
      // buffer whole and is flagged by its length.
      const bool long_price = c.price.size() > kKeptPriceChars + 2;
      EXPECT_EQ(row.price_too_long, long_price);
      if (!long_price && c.price[0] == u'\'') {
        EXPECT_EQ(row.price, std::string(kKeptPriceChars, 'x'));
      }
    }
    // Each case made exactly one row, so after the last case the reader reports that no row is
    // left.
    bool has_row = true;
    ASSERT_TRUE(one_by_one.Next(&row, &has_row).ok());
    EXPECT_FALSE(has_row);
  }
}

// The test driver refuses only the attribute it is told to. A row array needs all three row-array
// attributes, while one-by-one reading returns from Open before setting them. Open ignores the
// outcome of the timeout call.
TEST_F(SqliteProductQueryTest, ARefusedStatementAttributeFailsTheOpen) {
  std::vector<std::u16string> sql = PosTables();
  const auto items = Item(1, u"Çay", u"0001", u"12.50");
  sql.insert(sql.end(), items.begin(), items.end());
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(sql));
  struct Case {
    SQLINTEGER attribute;
    FetchMode mode;
    bool opens;
  };
  const Case cases[] = {
      {SQL_ATTR_ROW_ARRAY_SIZE, FetchMode::kRowArray, false},
      {SQL_ATTR_ROW_STATUS_PTR, FetchMode::kRowArray, false},
      {SQL_ATTR_ROWS_FETCHED_PTR, FetchMode::kRowArray, false},
      // One value at a time needs none of them.
      {SQL_ATTR_ROW_ARRAY_SIZE, FetchMode::kGetData, true},
      {SQL_ATTR_ROW_STATUS_PTR, FetchMode::kGetData, true},
      {SQL_ATTR_ROWS_FETCHED_PTR, FetchMode::kGetData, true},
      // A driver without query timeouts still runs the query.
      {SQL_ATTR_QUERY_TIMEOUT, FetchMode::kRowArray, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("attribute " + std::to_string(c.attribute) + ", mode " +
                 std::to_string(static_cast<int>(c.mode)));
    OdbcConnection connection;
    const Status opened = connection.Open(
        ThroughTestDriver("TestRefuseStmtAttr=" + std::to_string(c.attribute)));
    ASSERT_TRUE(opened.ok()) << opened.message();
    ProductQuery query;
    RowByRow one_by_one(&query);
    const Status s = query.Open(connection, c.mode);
    EXPECT_EQ(s.ok(), c.opens) << s.message();
    ProductRow row;
    bool has_row = false;
    if (c.opens) {
      ASSERT_TRUE(one_by_one.Next(&row, &has_row).ok());
      EXPECT_TRUE(has_row);
      EXPECT_EQ(Utf16ToUtf8(row.name.text), "Çay");
    } else {
      EXPECT_NE(s.message().find("(" + std::to_string(c.attribute) + ")"),
                std::string::npos)
          << s.message();
      // The driver's own diagnostic, through the driver manager.
      EXPECT_NE(s.message().find("Optional feature not implemented"),
                std::string::npos)
          << s.message();
      // A failed Open has closed the statement, so any later fetch fails for want of a statement.
      EXPECT_FALSE(one_by_one.Next(&row, &has_row).ok());
      EXPECT_FALSE(has_row);
    }
  }
}

TEST_F(SqliteProductQueryTest, FindsFieldsRegardlessOfLetterCase) {
  // Tables and columns are declared in letter cases other than the query's, and the three fields
  // must still be found.
  ASSERT_NO_FATAL_FAILURE(MakeDatabase({
      u"CREATE TABLE MenuItems(id INTEGER PRIMARY KEY, NAME TEXT, "
      u"barcode TEXT)",
      u"CREATE TABLE MenuItemPortions(ID INTEGER PRIMARY KEY, "
      u"menuitemid INT)",
      u"CREATE TABLE MenuItemPrices(Id INTEGER PRIMARY KEY, "
      u"MENUITEMPORTIONID INT, PRICE NUMERIC)",
      u"INSERT INTO MenuItems VALUES(1, 'Su', '0042')",
      u"INSERT INTO MenuItemPortions VALUES(7, 1)",
      u"INSERT INTO MenuItemPrices VALUES(1, 7, 0.125)",
  }));
  EXPECT_EQ(ReadAll(FetchMode::kAuto),
            (std::map<std::string, std::string>{{"0042", "Su|0.125"}}));
}

TEST_F(SqliteProductQueryTest, MissingTableFailsToOpen) {
  // With only MenuItems present, SQLExecDirectW fails and SQLite's own message reaches the status
  // through the statement's diagnostics.
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(
      {u"CREATE TABLE MenuItems(Id INTEGER PRIMARY KEY, Name TEXT, "
       u"Barcode TEXT)"}));
  ProductQuery query;
  RowByRow one_by_one(&query);
  const Status s = query.Open(connection_);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("no such table"), std::string::npos)
      << s.message();
  ProductRow row;
  bool has_row = true;
  EXPECT_FALSE(one_by_one.Next(&row, &has_row).ok());
  EXPECT_FALSE(has_row);
}

TEST_F(SqliteProductQueryTest, AttachesAPathHoldingAQuoteAndTurkishLetters) {
  // The tables exist but hold no item, so the query runs and gives no row.
  ASSERT_NO_FATAL_FAILURE(
      MakeDatabase(PosTables(), "Ali'nin şüğıöç ŞÜĞİÖÇ şube.db"));
  EXPECT_TRUE(ReadAll(FetchMode::kAuto).empty());
}

TEST(OdbcConnectionTest, FailureCarriesDiagnosticsButNotThePassword) {
  OdbcConnection connection;
  OdbcConnectSpec spec;
  // The driver name matches no installed driver, so the driver manager fails the connect before
  // any driver sees the password.
  spec.connection_string = "Driver=No Such Driver;UID=sa;PWD=Gizli&Şifre";
  const Status s = connection.Open(spec);
  ASSERT_FALSE(s.ok());
  EXPECT_FALSE(connection.is_open());
  EXPECT_NE(s.message().find("SQLSTATE "), std::string::npos) << s.message();
  EXPECT_EQ(s.message().find("Gizli"), std::string::npos) << s.message();
  EXPECT_EQ(s.message().find("PWD"), std::string::npos) << s.message();
  // The driver manager's records one by one, each as the message shows it.
  ASSERT_FALSE(s.diagnostics().empty()) << s.message();
  EXPECT_NE(s.diagnostics()[0].text.find("No Such Driver"), std::string::npos)
      << s.message();
  // Each record keeps a five-character SQLSTATE and appears in the message as "text (SQLSTATE s,
  // native n)".
  for (const DiagnosticRecord& r : s.diagnostics()) {
    EXPECT_EQ(r.state.size(), 5u) << s.message();
    EXPECT_NE(s.message().find(r.text + " (SQLSTATE " + r.state + ", native " +
                               std::to_string(r.native) + ")"),
              std::string::npos)
        << s.message();
  }
}

TEST(OdbcTest, SqlStringLiteralDoublesQuotes) {
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"", u"''"},
      {u"/a/b.db", u"'/a/b.db'"},
      {u"it's", u"'it''s'"},
      {u"''", u"''''''"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SqlStringLiteral(c.in), c.out) << Utf16ToUtf8(c.in);
  }
}

}  // namespace
}  // namespace terazi
