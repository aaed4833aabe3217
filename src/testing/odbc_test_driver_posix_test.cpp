// The tests' ODBC driver (src/testing/odbc_driver/) through the real driver
// manager: without its own keys it answers as the SQLite3 driver does, and
// each key changes only the answer it names.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "posdb/odbc.h"

namespace terazi {
namespace {

// The fixture gives each test a fresh folder under /tmp holding the database path t.db; TearDown
// removes the file first, because rmdir removes only an empty folder.
class OdbcTestDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // setlocale returns null when C.UTF-8 is not available, which stops the test before any
    // connection is tried.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // mkdtemp rewrites the six X's in place, so the pattern must be a writable array, and
    // afterwards it holds the folder that was made.
    char pattern[] = "/tmp/terazi-test-driver-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    database_ = dir_ + "/t.db";
  }
  void TearDown() override {
    unlink(database_.c_str());
    rmdir(dir_.c_str());
  }

  // A connection through the test driver with its `keys`.
  void Connect(const std::string& keys, OdbcConnection* connection) {
    OdbcConnectSpec spec;
    // `keys` comes last, so an empty string leaves the connection string ending in ";StepAPI=1;".
    spec.connection_string = std::string("Driver=") + TERAZI_TEST_ODBC_DRIVER +
                             ";Database=" + database_ + ";StepAPI=1;" + keys;
    spec.is_sqlite = true;
    spec.sqlite_database = database_;
    const Status s = connection->Open(spec);
    // A failed ASSERT in a void helper leaves only Connect, so the caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(s.ok()) << s.message();
  }

  std::string dir_;
  std::string database_;
};

TEST_F(OdbcTestDriverTest, EachKeyChangesOnlyItsAnswer) {
  struct Case {
    const char* keys;
    std::vector<SQLINTEGER> refused;  // the attributes it refuses
    SQLLEN length_of_cut;  // what SQLGetData gives as a cut value's length
  };
  // Each case lists the attributes its keys should refuse; the last case joins two keys, and each
  // must still change only its own answer.
  const Case cases[] = {
      {"", {}, 10},
      {"TestRefuseStmtAttr=27", {SQL_ATTR_ROW_ARRAY_SIZE}, 10},
      {"testrefusestmtattr=25,26",
       {SQL_ATTR_ROW_STATUS_PTR, SQL_ATTR_ROWS_FETCHED_PTR},
       10},
      {"TestGetDataNoTotal=1", {}, SQL_NO_TOTAL},
      {"TestGetDataNoTotal=1;TestRefuseStmtAttr=27",
       {SQL_ATTR_ROW_ARRAY_SIZE},
       SQL_NO_TOTAL},
  };
  for (const Case& c : cases) {
    // Every failure inside the loop then names the keys of its case.
    SCOPED_TRACE(c.keys);
    OdbcConnection connection;
    ASSERT_NO_FATAL_FAILURE(Connect(c.keys, &connection));
    OdbcStatement statement;
    ASSERT_TRUE(statement.Allocate(connection).ok());
    for (SQLINTEGER attribute :
         {SQL_ATTR_ROW_ARRAY_SIZE, SQL_ATTR_ROW_STATUS_PTR,
          SQL_ATTR_ROWS_FETCHED_PTR}) {
      SQLULEN rows_fetched = 0;
      SQLUSMALLINT status[1] = {0};
      // SQL_ATTR_ROW_ARRAY_SIZE takes the count itself as the pointer value, while the other two
      // take addresses; `status` has one element to match that count of 1.
      SQLPOINTER value = attribute == SQL_ATTR_ROW_ARRAY_SIZE
                             ? reinterpret_cast<SQLPOINTER>(1)
                         : attribute == SQL_ATTR_ROW_STATUS_PTR
                             ? static_cast<SQLPOINTER>(status)
                             : static_cast<SQLPOINTER>(&rows_fetched);
      const SQLRETURN rc =
          SQLSetStmtAttrW(statement.get(), attribute, value, 0);
      const bool refused = std::find(c.refused.begin(), c.refused.end(),
                                     attribute) != c.refused.end();
      EXPECT_EQ(SQL_SUCCEEDED(rc), !refused) << "attribute " << attribute;
      if (refused) {
        const Status s = statement.Diagnostics();
        // A refusal must carry SQLSTATE HYC00 in the statement's diagnostics.
        EXPECT_NE(s.message().find("HYC00"), std::string::npos) << s.message();
      }
    }
    // Back to one row a fetch, without the row status and count.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFreeStmt(statement.get(), SQL_CLOSE)));
    // A second statement runs the query, so the attributes tried on `statement` do not bear on
    // this fetch.
    OdbcStatement query;
    ASSERT_TRUE(query.Allocate(connection).ok());
    std::u16string sql = u"SELECT 'abcdefghij'";
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirectW(
        query.get(), reinterpret_cast<SQLWCHAR*>(&sql[0]), SQL_NTS)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(query.get())));
    // The value has 10 characters, and 5 bytes hold 4 of them plus the NUL. SQLGetData therefore
    // cuts the value to "abcd" and returns SQL_SUCCESS_WITH_INFO. It reports the full length of
    // 10, or SQL_NO_TOTAL under TestGetDataNoTotal=1.
    char part[5] = {};
    SQLLEN length = 0;
    EXPECT_EQ(
        SQLGetData(query.get(), 1, SQL_C_CHAR, part, sizeof part, &length),
        SQL_SUCCESS_WITH_INFO);
    EXPECT_STREQ(part, "abcd");
    EXPECT_EQ(length, c.length_of_cut);
  }
}

}  // namespace
}  // namespace terazi
