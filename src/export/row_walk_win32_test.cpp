// The row walk over the real product query, through the system's ODBC driver
// manager and the SQLite3 driver (under Wine: odbc32 hands the calls to the
// host's unixODBC), with the driver's answers to SQLGetData changed at the
// system-call boundary (this program's import table): a driver that streams
// a long value, as Microsoft's do for nvarchar(max), answers a value longer
// than the buffer with 01004 and SQL_NO_TOTAL instead of its length.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "export/row_walk.h"
#include "export/run_report.h"
#include "odbc_api.h"
#include "platform/unicode.h"
#include "posdb/odbc.h"
#include "posdb/product_query.h"
#include "posdb/product_row.h"
#include "testing/import_patch.h"
#include "testing/pos_tables.h"
#include "testing/test_files.h"

namespace terazi {
namespace {

using SqlGetDataFn = decltype(&SQLGetData);

SqlGetDataFn g_get_data = nullptr;
std::set<SQLUSMALLINT> g_no_total_columns;  // the columns answered so
int g_no_total_answers = 0;

// The driver's own answer, but a value cut at the buffer tells no length.
SQLRETURN SQL_API NoTotalGetData(SQLHSTMT statement, SQLUSMALLINT column,
                                 SQLSMALLINT c_type, SQLPOINTER buffer,
                                 SQLLEN buffer_length, SQLLEN* indicator) {
  const SQLRETURN rc =
      g_get_data(statement, column, c_type, buffer, buffer_length, indicator);
  const SQLLEN terminator = c_type == SQL_C_WCHAR ? sizeof(SQLWCHAR) : 1;
  if (rc == SQL_SUCCESS_WITH_INFO && indicator != nullptr &&
      *indicator != SQL_NULL_DATA &&
      (*indicator == SQL_NO_TOTAL || *indicator > buffer_length - terminator)) {
    *indicator = SQL_NO_TOTAL;
    g_no_total_columns.insert(column);
    ++g_no_total_answers;
  }
  return rc;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

struct Export {
  Status status;
  std::string scale_file;
  std::string plu_list;
  std::string left_out;
};

class NoTotalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The SQLite3 driver runs on the host and opens the host's path; the
    // program reaches the same folder through drive Z.
    std::random_device random;
    const std::string name = "terazi-nototal-" + std::to_string(random());
    host_dir_ = "/tmp/" + name;
    windows_dir_ = "Z:\\tmp\\" + name;
    if (!CreateDirectoryW(WideOf(windows_dir_).c_str(), nullptr)) {
      GTEST_SKIP() << "no host /tmp through drive Z (not under Wine): "
                   << GetLastError();
    }
    // "DRIVER" as the program writes it: unixODBC compares keys with
    // strcasecmp, which in a Turkish locale does not match "Driver".
    spec_.connection_string =
        "DRIVER=SQLite3;Database=" + host_dir_ + "/pos.db;StepAPI=1";
    spec_.is_sqlite = true;
    spec_.sqlite_database = host_dir_ + "/pos.db";
  }

  void TearDown() override {
    connection_.Close();
    DeleteFileW(WideOf(windows_dir_ + "\\pos.db").c_str());
    RemoveDirectoryW(WideOf(windows_dir_).c_str());
  }

  static std::wstring WideOf(const std::string& text) {
    const std::u16string units = Utf8ToUtf16(text);
    return std::wstring(units.begin(), units.end());
  }

  // Makes the POS tables with one item, portion and price per row.
  void MakeDatabase(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::u16string> sql = PosTables();
    int id = 0;
    for (const auto& row : rows) {
      for (std::u16string& statement :
           PosItem(++id, TextLiteral(row[1]), TextLiteral(row[0]),
                   row[2].empty() ? u"NULL" : TextLiteral(row[2]))) {
        sql.push_back(std::move(statement));
      }
    }
    OdbcConnection maker;
    Status s = maker.Open(spec_);
    if (!s.ok()) {
      GTEST_SKIP() << "the SQLite3 ODBC driver cannot be reached: "
                   << s.message();
    }
    for (const std::u16string& statement : sql) {
      s = maker.Execute(statement);
      ASSERT_TRUE(s.ok()) << Utf16ToUtf8(statement) << ": " << s.message();
    }
    maker.Close();
    s = connection_.Open(spec_);
    ASSERT_TRUE(s.ok()) << s.message();
  }

  // The whole export of the rows into fresh files.
  Export Run(const std::string& tag) {
    Export out;
    const std::string scale = dir_.Path(tag + "-TERAZI.txt");
    const std::string list = dir_.Path(tag + "-PLU LİSTE.txp");
    ExportFiles files(scale.c_str(), list.c_str());
    ProductQuery query;
    out.status = query.Open(connection_, FetchMode::kGetData);
    if (!out.status.ok()) return out;
    EXPECT_EQ(OpenExportFiles(&files), OpenResult::kOpened);
    QueryRows rows(&query);
    WalkTally tally;
    out.status = WalkRows(&rows, &files, &tally);
    query.Close();
    CommitExportFiles(&files);
    EXPECT_EQ(OutputsReport(files), "");
    out.scale_file = ReadWhole(scale);
    out.plu_list = ReadWhole(list);
    out.left_out = tally.left_out.Report();
    return out;
  }

  ScratchDir dir_;
  std::string host_dir_;
  std::string windows_dir_;
  OdbcConnectSpec spec_;
  OdbcConnection connection_;
};

// Values of unknown length give the files and the message that their whole
// values give: the kept characters, and that the value goes on.
TEST_F(NoTotalTest, ValuesOfUnknownLengthGiveTheSameFiles) {
  // Each long value is longer than what one SQLGetData call asks for (twice
  // the kept characters in UTF-16 units, or one more than a price keeps).
  const std::string name =
      "İskender Kebap Özel Tabağı Büyük Boy Yoğurtlu Tereyağlı Şefin Önerisi";
  const std::string long_name = name + " " + name;
  std::string pairs;  // surrogate pairs across the part that is read
  for (size_t i = 0; i < kKeptTextChars + 5; ++i) pairs += "\xF0\x9F\x8D\x95";
  const std::string long_text(3 * kKeptTextChars, '8');
  // barcode, name, price (text; "" is NULL)
  const std::vector<std::vector<std::string>> rows = {
      {"0001", "Çay", "12.50"},
      {"0002", long_name, "45.00"},
      {"0003", long_name, ""},  // left out: the name's cut is shown
      {"0004", "Pizza " + pairs, "99.90"},
      {"0005", "Harfli Uzun Fiyat",
       "1" + std::string(2 * kKeptPriceChars, 'x')},
      {"0006", name, "7." + std::string(2 * kKeptPriceChars, '5')},
      {"0007" + std::string(3 * kKeptTextChars, ' '), "Uzun Barkod", "1"},
      {"0008" + long_text, long_name, "1"},
  };
  ASSERT_NO_FATAL_FAILURE(MakeDatabase(rows));
  if (IsSkipped()) return;

  const Export whole = Run("whole");
  ASSERT_TRUE(whole.status.ok()) << whole.status.message();
  Export unknown;
  {
    ImportPatch patch("odbc32.dll", "SQLGetData",
                      reinterpret_cast<void*>(&NoTotalGetData));
    ASSERT_TRUE(patch.ok());
    g_get_data = reinterpret_cast<SqlGetDataFn>(patch.original());
    g_no_total_columns.clear();
    g_no_total_answers = 0;
    unknown = Run("unknown");
  }
  ASSERT_TRUE(unknown.status.ok()) << unknown.status.message();
  // Name, price and barcode (columns 3, 2 and 4) each answered so.
  EXPECT_EQ(g_no_total_columns, (std::set<SQLUSMALLINT>{2, 3, 4}));
  EXPECT_GE(g_no_total_answers, 7);

  EXPECT_EQ(unknown.scale_file, whole.scale_file);
  EXPECT_EQ(unknown.plu_list, whole.plu_list);
  EXPECT_EQ(unknown.left_out, whole.left_out);
  // The whole values' export itself: a line in each file for each of the
  // six rows with a 4-character barcode, and one more line end; the cut of
  // the long name told in the message.
  const auto lines = [](const std::string& file) {
    size_t count = 0;
    for (size_t at = file.find("\r\n"); at != std::string::npos;
         at = file.find("\r\n", at + 2)) {
      ++count;
    }
    return count;
  };
  EXPECT_EQ(lines(whole.scale_file), 7u) << whole.scale_file;
  EXPECT_EQ(lines(whole.plu_list), 7u) << whole.plu_list;
  EXPECT_NE(whole.left_out.find("… (barkod \"0003\")"), std::string::npos)
      << whole.left_out;
  EXPECT_EQ(whole.left_out.find("0007"), std::string::npos);
  EXPECT_EQ(whole.left_out.find("0008"), std::string::npos);
}

}  // namespace
}  // namespace terazi
