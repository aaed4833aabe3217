// The fetch floor of the export: runs the product query through an ODBC
// driver and only fetches its rows, bound as the export binds them (arrays of
// 256 rows; name and barcode as wide text, price as 8-bit text), touching
// nothing else. Prints the number of rows. With an SQLite database file after
// the connection string, that file is first attached as "dbo", as the export
// does, so that the query runs unchanged.
//
// usage: odbc_fetch "ODBC CONNECTION STRING" [SQLITE DATABASE]

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "posdb/product_query.h"

namespace {

constexpr SQLULEN kRows = 256;
constexpr SQLLEN kPriceWidth = 64;
constexpr SQLLEN kNameWidth = 128 * sizeof(SQLWCHAR);
constexpr SQLLEN kBarcodeWidth = 32 * sizeof(SQLWCHAR);

std::vector<SQLWCHAR> Wide(const std::string& ascii) {
  std::vector<SQLWCHAR> out(ascii.begin(), ascii.end());
  out.push_back(0);
  return out;
}

// Prints the handle's first diagnostic and ends the program.
[[noreturn]] void Die(const char* what, SQLSMALLINT type, SQLHANDLE handle) {
  SQLCHAR state[6] = {0};
  SQLCHAR text[512] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRecA(type, handle, 1, state, &native, text, sizeof text, &length);
  std::fprintf(stderr, "odbc_fetch: %s failed: [%s] %s\n", what, state, text);
  std::exit(1);
}

struct Column {
  SQLUSMALLINT number;
  SQLSMALLINT c_type;
  SQLLEN width;
  std::vector<unsigned char> data;
  std::vector<SQLLEN> indicator;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr,
                 "usage: odbc_fetch \"ODBC CONNECTION STRING\" "
                 "[SQLITE DATABASE]\n");
    return 2;
  }
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  std::vector<SQLWCHAR> connection = Wide(argv[1]);
  if (!SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, connection.data(), SQL_NTS,
                                       nullptr, 0, nullptr,
                                       SQL_DRIVER_NOPROMPT))) {
    Die("connect", SQL_HANDLE_DBC, dbc);
  }
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  if (argc == 3) {
    std::string attach = "ATTACH DATABASE '";
    for (const char* c = argv[2]; *c != '\0'; ++c) {
      attach += *c;
      if (*c == '\'') attach += '\'';
    }
    attach += "' AS dbo";
    std::vector<SQLWCHAR> text = Wide(attach);
    if (!SQL_SUCCEEDED(SQLExecDirectW(stmt, text.data(), SQL_NTS))) {
      Die("attach", SQL_HANDLE_STMT, stmt);
    }
    SQLFreeStmt(stmt, SQL_CLOSE);
  }
  SQLULEN fetched = 0;
  SQLSetStmtAttrW(stmt, SQL_ATTR_ROW_ARRAY_SIZE,
                  reinterpret_cast<SQLPOINTER>(kRows), 0);
  SQLSetStmtAttrW(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  std::vector<SQLWCHAR> query = Wide(terazi::kProductQuery);
  if (!SQL_SUCCEEDED(SQLExecDirectW(stmt, query.data(), SQL_NTS))) {
    Die("query", SQL_HANDLE_STMT, stmt);
  }
  // The product query's columns: 2 Price, 3 Name, 4 Barcode.
  Column columns[] = {{2, SQL_C_CHAR, kPriceWidth, {}, {}},
                      {3, SQL_C_WCHAR, kNameWidth, {}, {}},
                      {4, SQL_C_WCHAR, kBarcodeWidth, {}, {}}};
  for (Column& c : columns) {
    c.data.resize(kRows * static_cast<size_t>(c.width));
    c.indicator.resize(kRows);
    if (!SQL_SUCCEEDED(SQLBindCol(stmt, c.number, c.c_type, c.data.data(),
                                  c.width, c.indicator.data()))) {
      Die("bind", SQL_HANDLE_STMT, stmt);
    }
  }
  std::uint64_t rows = 0;
  for (;;) {
    const SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) Die("fetch", SQL_HANDLE_STMT, stmt);
    rows += fetched;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  std::printf("%llu\n", static_cast<unsigned long long>(rows));
  return 0;
}
