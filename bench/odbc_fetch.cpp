// The fetch floor of the export: runs the product query through an ODBC
// driver and only fetches its rows, bound as the export binds them (arrays of
// 256 rows; name and barcode as wide text, price as 8-bit text), touching
// nothing else. Prints the number of rows. With an SQLite database file after
// the connection string, that file is first attached as "dbo", as the export
// does, so that the query runs unchanged.
//
// With --durable-write FOLDER SCALE_BYTES LIST_BYTES it then writes two files
// of those sizes into FOLDER the way the export must write its two files:
// each a new file created exclusively, written in the export's 256 KiB
// pieces and synced, then both moved over the old ones and the folder
// synced once. The bare fetch and that write together are the floor of the
// export's job.
//
// usage: odbc_fetch [--durable-write FOLDER SCALE_BYTES LIST_BYTES]
//                   "ODBC CONNECTION STRING" [SQLITE DATABASE]

#include <fcntl.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "posdb/product_query.h"
#include "posdb/product_row.h"

namespace {

constexpr SQLULEN kRows = 256;
// The export's buffers: what a row keeps and a little more.
constexpr SQLLEN kPriceWidth = terazi::kKeptPriceChars + 2;
constexpr SQLLEN kNameWidth =
    (2 * terazi::kKeptTextChars + 1) * sizeof(SQLWCHAR);
constexpr SQLLEN kBarcodeWidth = kNameWidth;
// The export's write buffer.
constexpr size_t kWritePiece = 256 * 1024;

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

[[noreturn]] void DieErrno(const char* what, const std::string& path) {
  std::fprintf(stderr, "odbc_fetch: %s %s failed: %s\n", what, path.c_str(),
               std::strerror(errno));
  std::exit(1);
}

// Writes `bytes` bytes of line-like text into a new file beside `target`,
// created exclusively, and syncs it; returns the new file's path.
std::string WriteNewFile(const std::string& target, unsigned long long bytes) {
  const std::string path = target + ".new";
  const int fd = ::open(
      path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) DieErrno("create", path);
  std::string piece(kWritePiece, '0');
  for (size_t i = 60; i < piece.size(); i += 62) {
    piece[i] = '\r';
    piece[i + 1] = '\n';
  }
  while (bytes > 0) {
    const size_t n =
        static_cast<size_t>(std::min<unsigned long long>(bytes, piece.size()));
    const ssize_t written = ::write(fd, piece.data(), n);
    if (written <= 0) DieErrno("write", path);
    bytes -= static_cast<unsigned long long>(written);
  }
  if (::fsync(fd) != 0) DieErrno("fsync", path);
  ::close(fd);
  return path;
}

// The durable write of the export's two files into `folder`.
void DurableWrite(const std::string& folder, unsigned long long scale_bytes,
                  unsigned long long list_bytes) {
  const std::string scale = folder + "/TERAZI.txt";
  const std::string list = folder + "/PLU LİSTE.txp";
  const std::string new_scale = WriteNewFile(scale, scale_bytes);
  const std::string new_list = WriteNewFile(list, list_bytes);
  if (::rename(new_scale.c_str(), scale.c_str()) != 0) {
    DieErrno("rename", new_scale);
  }
  if (::rename(new_list.c_str(), list.c_str()) != 0) {
    DieErrno("rename", new_list);
  }
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) DieErrno("open", folder);
  if (::fsync(dir) != 0) DieErrno("fsync", folder);
  ::close(dir);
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
  std::string write_folder;
  unsigned long long scale_bytes = 0;
  unsigned long long list_bytes = 0;
  if (argc >= 5 && std::strcmp(argv[1], "--durable-write") == 0) {
    write_folder = argv[2];
    scale_bytes = std::strtoull(argv[3], nullptr, 10);
    list_bytes = std::strtoull(argv[4], nullptr, 10);
    argv[4] = argv[0];
    argv += 4;
    argc -= 4;
  }
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr,
                 "usage: odbc_fetch [--durable-write FOLDER SCALE_BYTES "
                 "LIST_BYTES] \"ODBC CONNECTION STRING\" "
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
  if (!write_folder.empty())
    DurableWrite(write_folder, scale_bytes, list_bytes);
  std::printf("%llu\n", static_cast<unsigned long long>(rows));
  return 0;
}
