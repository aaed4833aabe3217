// A test ODBC driver: the driver manager loads it as any driver (named by
// its path, Driver=/path/to/libterazi_test_odbc.so), and it hands every call
// to the SQLite3 driver, so the program under test meets a real driver
// through the real driver manager. Keys of the connection string that start
// with "Test" are this driver's own and are not passed on; each makes it
// answer one call as other drivers do:
//
//   TestRefuseStmtAttr=N[,N...]  SQLSetStmtAttr fails for these attributes
//                                (HYC00, as a driver that does not support
//                                one answers); the statement is unchanged.
//   TestGetDataNoTotal=1         a SQLGetData that cuts its value (01004)
//                                gives SQL_NO_TOTAL as the value's length, as
//                                drivers that stream long values may.
//
// The SQLite3 driver is the library TERAZI_SQLITE3_ODBC_DRIVER names, or the
// one in the environment variable TERAZI_TEST_ODBC_TARGET.
#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

// What a connection's string asked of this driver; its statements share it.
struct Behaviour {
  // Attribute numbers parsed from TestRefuseStmtAttr. SQLSetStmtAttr checks membership before
  // reaching the SQLite3 driver, and an empty set passes every attribute on.
  std::set<SQLINTEGER> refused_stmt_attrs;
  // Set only when TestGetDataNoTotal's value is exactly "1". Any other value, "true" included,
  // makes it false, and a later occurrence of the key overrides an earlier one.
  bool get_data_no_total = false;
};

// A diagnostic this driver made itself, reported for its handle until the
// next call on that handle.
struct Diagnostic {
  // A five-character SQLSTATE such as "HYC00". The diagnostic functions copy it into a buffer of
  // six bytes so that it keeps its terminator.
  std::string state;
  // Already carries the "[terazi test driver]" prefix that SetDiagnostic adds, with no space
  // between prefix and text.
  std::string message;
};

// Every map is keyed by the raw handle value, so an entry is found from any call that passes the
// handle, whatever handle type the call declares.
struct State {
  // Guards all three maps. Each helper below holds it for the whole of one lookup or update,
  // because calls on different handles may arrive from different threads.
  std::mutex mutex;
  // Filled only by SQLDriverConnect. A connection opened through the forwarded SQLConnect has no
  // entry, so its statements get the default Behaviour.
  std::map<SQLHANDLE, Behaviour> connections;
  // Links a statement to the connection it was allocated on, so the statement's calls can find
  // that connection's Behaviour.
  std::map<SQLHANDLE, SQLHANDLE> statement_connection;
  // Holds at most one record per handle; a later SetDiagnostic on the same handle replaces the
  // earlier one.
  std::map<SQLHANDLE, Diagnostic> diagnostics;
};

State &Shared() {
  // Allocated once and never deleted, so the maps stay usable by calls that arrive while static
  // objects are being destroyed at exit.
  static State *state = new State;
  return *state;
}

void *Target() {
  // The lambda runs once, because C++ initializes a function-local static exactly once even when
  // several threads make the first call together.
  static void *library = [] {
    const char *path = std::getenv("TERAZI_TEST_ODBC_TARGET");
    // An unset variable falls back to the build-time path, and so does one set to the empty
    // string.
    if (path == nullptr || *path == '\0') path = TERAZI_SQLITE3_ODBC_DRIVER;
    // RTLD_NOW resolves all of the target's symbols here, so a broken library fails at load time
    // rather than on some later call. RTLD_LOCAL keeps its symbols out of the global scope that
    // libraries loaded later resolve against.
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      std::fprintf(stderr, "test ODBC driver: cannot load %s: %s\n", path,
                   dlerror());
      // No ODBC call can be answered without the target, so the process stops after printing the
      // reason on stderr.
      std::abort();
    }
    return handle;
  }();
  return library;
}

// The SQLite3 driver's own function of that name.
template <typename Function>
Function Real(const char *name) {
  // Looking the name up through the target's handle finds the SQLite3 driver's definition and not
  // this library's export of the same name, so a wrapper never calls itself.
  void *function = dlsym(Target(), name);
  if (function == nullptr) {
    std::fprintf(stderr, "test ODBC driver: the target has no %s\n", name);
    // Each wrapper resolves its function on its first call, so a missing symbol aborts only when
    // that function is first used.
    std::abort();
  }
  // Function is the decltype of the sql.h declaration, so the cast gives the pointer the exact
  // signature of the call.
  return reinterpret_cast<Function>(function);
}

// Any call on a handle ends the diagnostic this driver left on it.
void ClearDiagnostic(const void *handle) {
  State &state = Shared();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Takes a const void pointer so that FORWARD can pass whichever handle type it has. Erasing a
  // key that is absent does nothing, so the many calls made without a record cost only a lookup.
  state.diagnostics.erase(const_cast<void *>(handle));
}

// Records a refusal for `handle`. Until ClearDiagnostic or Forget removes it, the diagnostic
// functions below serve this record in place of the SQLite3 driver's records.
void SetDiagnostic(SQLHANDLE handle, const std::string &state_code,
                   const std::string &message) {
  State &state = Shared();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.diagnostics[handle] = {state_code, "[terazi test driver]" + message};
}

// Copies the record out without removing it, so SQLGetDiagRec and SQLGetDiagField give the same
// answer on repeated calls until the handle's next other call. SQLError removes the record itself.
bool TakeDiagnostic(SQLHANDLE handle, Diagnostic *out) {
  State &state = Shared();
  std::lock_guard<std::mutex> lock(state.mutex);
  const auto it = state.diagnostics.find(handle);
  // A false result sends the caller on to the SQLite3 driver's own diagnostics.
  if (it == state.diagnostics.end()) return false;
  *out = it->second;
  return true;
}

void RememberStatement(SQLHANDLE statement, SQLHANDLE connection) {
  State &state = Shared();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Overwrites any earlier link, so a handle value reused for a new statement follows its newest
  // connection.
  state.statement_connection[statement] = connection;
}

// Forgets what was kept of a handle that is freed.
void Forget(SQLHANDLE handle) {
  // Forget is not told what kind of handle it gets, so it erases the handle from all three maps; a
  // map without that key is left unchanged.
  State &state = Shared();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.diagnostics.erase(handle);
  state.statement_connection.erase(handle);
  state.connections.erase(handle);
}

// Returns a copy taken under the lock, so the caller can test it after the lock is released even
// while other threads change the maps.
Behaviour BehaviourOfStatement(SQLHANDLE statement) {
  State &state = Shared();
  std::lock_guard<std::mutex> lock(state.mutex);
  const auto it = state.statement_connection.find(statement);
  // A statement not linked at allocation, or one whose connection has no stored Behaviour, gets
  // the defaults: no refused attributes and no SQL_NO_TOTAL.
  if (it == state.statement_connection.end()) return Behaviour();
  const auto c = state.connections.find(it->second);
  return c == state.connections.end() ? Behaviour() : c->second;
}

std::string Lower(std::string text) {
  // Keys are compared without regard to case. The unsigned char parameter keeps tolower defined
  // for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Takes this driver's own keys out of `text` into `behaviour`; returns the
// rest, for the SQLite3 driver. The test keys' values have no braces.
std::string TakeTestKeys(const std::string &text, Behaviour *behaviour) {
  // Walks `text` one semicolon-separated pair at a time. Example:
  // "Driver=/x.so;TestRefuseStmtAttr=4,12;Database={a;b}" gives refused attributes {4, 12} and
  // returns "Driver=/x.so;Database={a;b};".
  std::string rest;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    // Tracks brace depth, so that a semicolon inside a braced value such as {a;b} does not end the
    // pair.
    int depth = 0;
    while (end < text.size() && (text[end] != ';' || depth > 0)) {
      if (text[end] == '{') ++depth;
      // A closing brace with no opener is kept as an ordinary character and never drives the depth
      // below zero.
      if (text[end] == '}' && depth > 0) --depth;
      ++end;
    }
    const std::string pair = text.substr(start, end - start);
    // Splits at the first '=' only, so a value may itself contain '='. A pair without '=' becomes
    // a key with an empty value.
    const size_t equals = pair.find('=');
    // The key is lowercased but not trimmed, so " TestGetDataNoTotal=1" with a leading space does
    // not match and is passed on to the SQLite3 driver.
    const std::string key = Lower(pair.substr(0, equals));
    const std::string value =
        equals == std::string::npos ? "" : pair.substr(equals + 1);
    // Each comma-separated piece is read by strtol in base 10. A piece with no digits, such as the
    // middle one of "4,,5", yields attribute 0, and an empty value adds nothing.
    if (key == "testrefusestmtattr") {
      size_t at = 0;
      while (at < value.size()) {
        size_t comma = value.find(',', at);
        if (comma == std::string::npos) comma = value.size();
        behaviour->refused_stmt_attrs.insert(static_cast<SQLINTEGER>(
            std::strtol(value.substr(at, comma - at).c_str(), nullptr, 10)));
        // Steps past the comma. After the last piece, `at` lands on value.size() + 1, which also
        // ends the loop.
        at = comma + 1;
      }
    } else if (key == "testgetdatanototal") {
      behaviour->get_data_no_total = value == "1";
    } else if (!pair.empty()) {
      // Empty pairs, such as those from ";;" or a leading ';', are dropped. Every other pair is
      // passed on with a ';' appended, the last one included.
      rest += pair + ";";
    }
    // Steps past the ';'. When the text does not end with one, this moves start beyond the end and
    // the outer loop stops.
    start = end + 1;
  }
  return rest;
}

// Copies `text` into an ODBC output buffer of `capacity` bytes.
void CopyOut(const std::string &text, SQLCHAR *buffer, SQLSMALLINT capacity,
             SQLSMALLINT *length) {
  // Reports the full length even when the buffer is too small, so the caller can see that the text
  // was cut and how much room it needs.
  if (length != nullptr) *length = static_cast<SQLSMALLINT>(text.size());
  if (buffer != nullptr && capacity > 0) {
    // One byte stays free for the terminator. Example: "HYC00" into a capacity of 6 copies all 5
    // bytes and writes the 0 at index 5; into a capacity of 4 it copies "HYC" and still reports 5.
    const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
}

}  // namespace

// Every other function the SQLite3 driver has, handed on as it is.
#define FORWARD(name, params, handle, args)                  \
  SQLRETURN SQL_API name params {                            \
    ClearDiagnostic(reinterpret_cast<const void *>(handle)); \
    static const auto real = Real<decltype(&::name)>(#name); \
    return real args;                                        \
  }

extern "C" {

// Each FORWARD clears this driver's diagnostic on its first handle argument, then calls the
// SQLite3 function, resolved once by name into a function-local static. The diagnostic functions
// are written out by hand because they must read the record before anything clears it.
FORWARD(SQLAllocConnect, (SQLHENV EnvironmentHandle, SQLHDBC *ConnectionHandle),
        EnvironmentHandle, (EnvironmentHandle, ConnectionHandle))
FORWARD(SQLAllocEnv, (SQLHENV * EnvironmentHandle), EnvironmentHandle,
        (EnvironmentHandle))
FORWARD(SQLBindCol,
        (SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
         SQLSMALLINT TargetType, SQLPOINTER TargetValue, SQLLEN BufferLength,
         SQLLEN *StrLen_or_Ind),
        StatementHandle,
        (StatementHandle, ColumnNumber, TargetType, TargetValue, BufferLength,
         StrLen_or_Ind))
FORWARD(SQLBindParam,
        (SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber,
         SQLSMALLINT ValueType, SQLSMALLINT ParameterType,
         SQLULEN LengthPrecision, SQLSMALLINT ParameterScale,
         SQLPOINTER ParameterValue, SQLLEN *StrLen_or_Ind),
        StatementHandle,
        (StatementHandle, ParameterNumber, ValueType, ParameterType,
         LengthPrecision, ParameterScale, ParameterValue, StrLen_or_Ind))
FORWARD(SQLBindParameter,
        (SQLHSTMT hstmt, SQLUSMALLINT ipar, SQLSMALLINT fParamType,
         SQLSMALLINT fCType, SQLSMALLINT fSqlType, SQLULEN cbColDef,
         SQLSMALLINT ibScale, SQLPOINTER rgbValue, SQLLEN cbValueMax,
         SQLLEN *pcbValue),
        hstmt,
        (hstmt, ipar, fParamType, fCType, fSqlType, cbColDef, ibScale, rgbValue,
         cbValueMax, pcbValue))
FORWARD(SQLBrowseConnect,
        (SQLHDBC hdbc, SQLCHAR *szConnStrIn, SQLSMALLINT cbConnStrIn,
         SQLCHAR *szConnStrOut, SQLSMALLINT cbConnStrOutMax,
         SQLSMALLINT *pcbConnStrOut),
        hdbc,
        (hdbc, szConnStrIn, cbConnStrIn, szConnStrOut, cbConnStrOutMax,
         pcbConnStrOut))
FORWARD(SQLBulkOperations, (SQLHSTMT StatementHandle, SQLSMALLINT Operation),
        StatementHandle, (StatementHandle, Operation))
FORWARD(SQLCancel, (SQLHSTMT StatementHandle), StatementHandle,
        (StatementHandle))
FORWARD(SQLCloseCursor, (SQLHSTMT StatementHandle), StatementHandle,
        (StatementHandle))
FORWARD(SQLColAttribute,
        (SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
         SQLUSMALLINT FieldIdentifier, SQLPOINTER CharacterAttribute,
         SQLSMALLINT BufferLength, SQLSMALLINT *StringLength,
         SQLLEN *NumericAttribute),
        StatementHandle,
        (StatementHandle, ColumnNumber, FieldIdentifier, CharacterAttribute,
         BufferLength, StringLength, NumericAttribute))
FORWARD(SQLColAttributes,
        (SQLHSTMT hstmt, SQLUSMALLINT icol, SQLUSMALLINT fDescType,
         SQLPOINTER rgbDesc, SQLSMALLINT cbDescMax, SQLSMALLINT *pcbDesc,
         SQLLEN *pfDesc),
        hstmt, (hstmt, icol, fDescType, rgbDesc, cbDescMax, pcbDesc, pfDesc))
FORWARD(SQLColumnPrivileges,
        (SQLHSTMT hstmt, SQLCHAR *szCatalogName, SQLSMALLINT cbCatalogName,
         SQLCHAR *szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR *szTableName,
         SQLSMALLINT cbTableName, SQLCHAR *szColumnName,
         SQLSMALLINT cbColumnName),
        hstmt,
        (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName,
         szTableName, cbTableName, szColumnName, cbColumnName))
FORWARD(SQLColumns,
        (SQLHSTMT StatementHandle, SQLCHAR *CatalogName,
         SQLSMALLINT NameLength1, SQLCHAR *SchemaName, SQLSMALLINT NameLength2,
         SQLCHAR *TableName, SQLSMALLINT NameLength3, SQLCHAR *ColumnName,
         SQLSMALLINT NameLength4),
        StatementHandle,
        (StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2,
         TableName, NameLength3, ColumnName, NameLength4))
FORWARD(SQLConnect,
        (SQLHDBC ConnectionHandle, SQLCHAR *ServerName, SQLSMALLINT NameLength1,
         SQLCHAR *UserName, SQLSMALLINT NameLength2, SQLCHAR *Authentication,
         SQLSMALLINT NameLength3),
        ConnectionHandle,
        (ConnectionHandle, ServerName, NameLength1, UserName, NameLength2,
         Authentication, NameLength3))
FORWARD(SQLCopyDesc, (SQLHDESC SourceDescHandle, SQLHDESC TargetDescHandle),
        SourceDescHandle, (SourceDescHandle, TargetDescHandle))
FORWARD(SQLDataSources,
        (SQLHENV EnvironmentHandle, SQLUSMALLINT Direction, SQLCHAR *ServerName,
         SQLSMALLINT BufferLength1, SQLSMALLINT *NameLength1,
         SQLCHAR *Description, SQLSMALLINT BufferLength2,
         SQLSMALLINT *NameLength2),
        EnvironmentHandle,
        (EnvironmentHandle, Direction, ServerName, BufferLength1, NameLength1,
         Description, BufferLength2, NameLength2))
FORWARD(SQLDescribeCol,
        (SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber,
         SQLCHAR *ColumnName, SQLSMALLINT BufferLength, SQLSMALLINT *NameLength,
         SQLSMALLINT *DataType, SQLULEN *ColumnSize, SQLSMALLINT *DecimalDigits,
         SQLSMALLINT *Nullable),
        StatementHandle,
        (StatementHandle, ColumnNumber, ColumnName, BufferLength, NameLength,
         DataType, ColumnSize, DecimalDigits, Nullable))
FORWARD(SQLDescribeParam,
        (SQLHSTMT hstmt, SQLUSMALLINT ipar, SQLSMALLINT *pfSqlType,
         SQLULEN *pcbParamDef, SQLSMALLINT *pibScale, SQLSMALLINT *pfNullable),
        hstmt, (hstmt, ipar, pfSqlType, pcbParamDef, pibScale, pfNullable))
FORWARD(SQLDisconnect, (SQLHDBC ConnectionHandle), ConnectionHandle,
        (ConnectionHandle))
FORWARD(SQLDrivers,
        (SQLHENV henv, SQLUSMALLINT fDirection, SQLCHAR *szDriverDesc,
         SQLSMALLINT cbDriverDescMax, SQLSMALLINT *pcbDriverDesc,
         SQLCHAR *szDriverAttributes, SQLSMALLINT cbDrvrAttrMax,
         SQLSMALLINT *pcbDrvrAttr),
        henv,
        (henv, fDirection, szDriverDesc, cbDriverDescMax, pcbDriverDesc,
         szDriverAttributes, cbDrvrAttrMax, pcbDrvrAttr))
FORWARD(SQLEndTran,
        (SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT CompletionType),
        Handle, (HandleType, Handle, CompletionType))
FORWARD(SQLExecDirect,
        (SQLHSTMT StatementHandle, SQLCHAR *StatementText,
         SQLINTEGER TextLength),
        StatementHandle, (StatementHandle, StatementText, TextLength))
FORWARD(SQLExecute, (SQLHSTMT StatementHandle), StatementHandle,
        (StatementHandle))
FORWARD(SQLExtendedFetch,
        (SQLHSTMT hstmt, SQLUSMALLINT fFetchType, SQLLEN irow, SQLULEN *pcrow,
         SQLUSMALLINT *rgfRowStatus),
        hstmt, (hstmt, fFetchType, irow, pcrow, rgfRowStatus))
FORWARD(SQLFetch, (SQLHSTMT StatementHandle), StatementHandle,
        (StatementHandle))
FORWARD(SQLFetchScroll,
        (SQLHSTMT StatementHandle, SQLSMALLINT FetchOrientation,
         SQLLEN FetchOffset),
        StatementHandle, (StatementHandle, FetchOrientation, FetchOffset))
FORWARD(SQLForeignKeys,
        (SQLHSTMT hstmt, SQLCHAR *szPkCatalogName, SQLSMALLINT cbPkCatalogName,
         SQLCHAR *szPkSchemaName, SQLSMALLINT cbPkSchemaName,
         SQLCHAR *szPkTableName, SQLSMALLINT cbPkTableName,
         SQLCHAR *szFkCatalogName, SQLSMALLINT cbFkCatalogName,
         SQLCHAR *szFkSchemaName, SQLSMALLINT cbFkSchemaName,
         SQLCHAR *szFkTableName, SQLSMALLINT cbFkTableName),
        hstmt,
        (hstmt, szPkCatalogName, cbPkCatalogName, szPkSchemaName,
         cbPkSchemaName, szPkTableName, cbPkTableName, szFkCatalogName,
         cbFkCatalogName, szFkSchemaName, cbFkSchemaName, szFkTableName,
         cbFkTableName))
FORWARD(SQLFreeEnv, (SQLHENV EnvironmentHandle), EnvironmentHandle,
        (EnvironmentHandle))
FORWARD(SQLGetConnectAttr,
        (SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER Value,
         SQLINTEGER BufferLength, SQLINTEGER *StringLength),
        ConnectionHandle,
        (ConnectionHandle, Attribute, Value, BufferLength, StringLength))
FORWARD(SQLGetConnectOption,
        (SQLHDBC ConnectionHandle, SQLUSMALLINT Option, SQLPOINTER Value),
        ConnectionHandle, (ConnectionHandle, Option, Value))
FORWARD(SQLGetCursorName,
        (SQLHSTMT StatementHandle, SQLCHAR *CursorName,
         SQLSMALLINT BufferLength, SQLSMALLINT *NameLength),
        StatementHandle,
        (StatementHandle, CursorName, BufferLength, NameLength))
FORWARD(SQLGetDescField,
        (SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber,
         SQLSMALLINT FieldIdentifier, SQLPOINTER Value, SQLINTEGER BufferLength,
         SQLINTEGER *StringLength),
        DescriptorHandle,
        (DescriptorHandle, RecNumber, FieldIdentifier, Value, BufferLength,
         StringLength))
FORWARD(SQLGetDescRec,
        (SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLCHAR *Name,
         SQLSMALLINT BufferLength, SQLSMALLINT *StringLength, SQLSMALLINT *Type,
         SQLSMALLINT *SubType, SQLLEN *Length, SQLSMALLINT *Precision,
         SQLSMALLINT *Scale, SQLSMALLINT *Nullable),
        DescriptorHandle,
        (DescriptorHandle, RecNumber, Name, BufferLength, StringLength, Type,
         SubType, Length, Precision, Scale, Nullable))
FORWARD(SQLGetEnvAttr,
        (SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER Value,
         SQLINTEGER BufferLength, SQLINTEGER *StringLength),
        EnvironmentHandle,
        (EnvironmentHandle, Attribute, Value, BufferLength, StringLength))
FORWARD(SQLGetFunctions,
        (SQLHDBC ConnectionHandle, SQLUSMALLINT FunctionId,
         SQLUSMALLINT *Supported),
        ConnectionHandle, (ConnectionHandle, FunctionId, Supported))
FORWARD(SQLGetInfo,
        (SQLHDBC ConnectionHandle, SQLUSMALLINT InfoType, SQLPOINTER InfoValue,
         SQLSMALLINT BufferLength, SQLSMALLINT *StringLength),
        ConnectionHandle,
        (ConnectionHandle, InfoType, InfoValue, BufferLength, StringLength))
FORWARD(SQLGetStmtAttr,
        (SQLHSTMT StatementHandle, SQLINTEGER Attribute, SQLPOINTER Value,
         SQLINTEGER BufferLength, SQLINTEGER *StringLength),
        StatementHandle,
        (StatementHandle, Attribute, Value, BufferLength, StringLength))
FORWARD(SQLGetStmtOption,
        (SQLHSTMT StatementHandle, SQLUSMALLINT Option, SQLPOINTER Value),
        StatementHandle, (StatementHandle, Option, Value))
FORWARD(SQLGetTypeInfo, (SQLHSTMT StatementHandle, SQLSMALLINT DataType),
        StatementHandle, (StatementHandle, DataType))
FORWARD(SQLMoreResults, (SQLHSTMT hstmt), hstmt, (hstmt))
FORWARD(SQLNativeSql,
        (SQLHDBC hdbc, SQLCHAR *szSqlStrIn, SQLINTEGER cbSqlStrIn,
         SQLCHAR *szSqlStr, SQLINTEGER cbSqlStrMax, SQLINTEGER *pcbSqlStr),
        hdbc, (hdbc, szSqlStrIn, cbSqlStrIn, szSqlStr, cbSqlStrMax, pcbSqlStr))
FORWARD(SQLNumParams, (SQLHSTMT hstmt, SQLSMALLINT *pcpar), hstmt,
        (hstmt, pcpar))
FORWARD(SQLNumResultCols, (SQLHSTMT StatementHandle, SQLSMALLINT *ColumnCount),
        StatementHandle, (StatementHandle, ColumnCount))
FORWARD(SQLParamData, (SQLHSTMT StatementHandle, SQLPOINTER *Value),
        StatementHandle, (StatementHandle, Value))
FORWARD(SQLParamOptions, (SQLHSTMT hstmt, SQLULEN crow, SQLULEN *pirow), hstmt,
        (hstmt, crow, pirow))
FORWARD(SQLPrepare,
        (SQLHSTMT StatementHandle, SQLCHAR *StatementText,
         SQLINTEGER TextLength),
        StatementHandle, (StatementHandle, StatementText, TextLength))
FORWARD(SQLPrimaryKeys,
        (SQLHSTMT hstmt, SQLCHAR *szCatalogName, SQLSMALLINT cbCatalogName,
         SQLCHAR *szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR *szTableName,
         SQLSMALLINT cbTableName),
        hstmt,
        (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName,
         szTableName, cbTableName))
FORWARD(SQLProcedureColumns,
        (SQLHSTMT hstmt, SQLCHAR *szCatalogName, SQLSMALLINT cbCatalogName,
         SQLCHAR *szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR *szProcName,
         SQLSMALLINT cbProcName, SQLCHAR *szColumnName,
         SQLSMALLINT cbColumnName),
        hstmt,
        (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName,
         szProcName, cbProcName, szColumnName, cbColumnName))
FORWARD(SQLProcedures,
        (SQLHSTMT hstmt, SQLCHAR *szCatalogName, SQLSMALLINT cbCatalogName,
         SQLCHAR *szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR *szProcName,
         SQLSMALLINT cbProcName),
        hstmt,
        (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName,
         szProcName, cbProcName))
FORWARD(SQLPutData,
        (SQLHSTMT StatementHandle, SQLPOINTER Data, SQLLEN StrLen_or_Ind),
        StatementHandle, (StatementHandle, Data, StrLen_or_Ind))
FORWARD(SQLRowCount, (SQLHSTMT StatementHandle, SQLLEN *RowCount),
        StatementHandle, (StatementHandle, RowCount))
FORWARD(SQLSetConnectAttr,
        (SQLHDBC ConnectionHandle, SQLINTEGER Attribute, SQLPOINTER Value,
         SQLINTEGER StringLength),
        ConnectionHandle, (ConnectionHandle, Attribute, Value, StringLength))
FORWARD(SQLSetConnectOption,
        (SQLHDBC ConnectionHandle, SQLUSMALLINT Option, SQLULEN Value),
        ConnectionHandle, (ConnectionHandle, Option, Value))
FORWARD(SQLSetCursorName,
        (SQLHSTMT StatementHandle, SQLCHAR *CursorName, SQLSMALLINT NameLength),
        StatementHandle, (StatementHandle, CursorName, NameLength))
FORWARD(SQLSetDescField,
        (SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber,
         SQLSMALLINT FieldIdentifier, SQLPOINTER Value,
         SQLINTEGER BufferLength),
        DescriptorHandle,
        (DescriptorHandle, RecNumber, FieldIdentifier, Value, BufferLength))
FORWARD(SQLSetDescRec,
        (SQLHDESC DescriptorHandle, SQLSMALLINT RecNumber, SQLSMALLINT Type,
         SQLSMALLINT SubType, SQLLEN Length, SQLSMALLINT Precision,
         SQLSMALLINT Scale, SQLPOINTER Data, SQLLEN *StringLength,
         SQLLEN *Indicator),
        DescriptorHandle,
        (DescriptorHandle, RecNumber, Type, SubType, Length, Precision, Scale,
         Data, StringLength, Indicator))
FORWARD(SQLSetEnvAttr,
        (SQLHENV EnvironmentHandle, SQLINTEGER Attribute, SQLPOINTER Value,
         SQLINTEGER StringLength),
        EnvironmentHandle, (EnvironmentHandle, Attribute, Value, StringLength))
FORWARD(SQLSetParam,
        (SQLHSTMT StatementHandle, SQLUSMALLINT ParameterNumber,
         SQLSMALLINT ValueType, SQLSMALLINT ParameterType,
         SQLULEN LengthPrecision, SQLSMALLINT ParameterScale,
         SQLPOINTER ParameterValue, SQLLEN *StrLen_or_Ind),
        StatementHandle,
        (StatementHandle, ParameterNumber, ValueType, ParameterType,
         LengthPrecision, ParameterScale, ParameterValue, StrLen_or_Ind))
FORWARD(SQLSetPos,
        (SQLHSTMT hstmt, SQLSETPOSIROW irow, SQLUSMALLINT fOption,
         SQLUSMALLINT fLock),
        hstmt, (hstmt, irow, fOption, fLock))
FORWARD(SQLSetScrollOptions,
        (/* Use SQLSetStmtOptions */ SQLHSTMT hstmt, SQLUSMALLINT fConcurrency,
         SQLLEN crowKeyset, SQLUSMALLINT crowRowset),
        hstmt, (hstmt, fConcurrency, crowKeyset, crowRowset))
FORWARD(SQLSetStmtOption,
        (SQLHSTMT StatementHandle, SQLUSMALLINT Option, SQLULEN Value),
        StatementHandle, (StatementHandle, Option, Value))
FORWARD(SQLSpecialColumns,
        (SQLHSTMT StatementHandle, SQLUSMALLINT IdentifierType,
         SQLCHAR *CatalogName, SQLSMALLINT NameLength1, SQLCHAR *SchemaName,
         SQLSMALLINT NameLength2, SQLCHAR *TableName, SQLSMALLINT NameLength3,
         SQLUSMALLINT Scope, SQLUSMALLINT Nullable),
        StatementHandle,
        (StatementHandle, IdentifierType, CatalogName, NameLength1, SchemaName,
         NameLength2, TableName, NameLength3, Scope, Nullable))
FORWARD(SQLStatistics,
        (SQLHSTMT StatementHandle, SQLCHAR *CatalogName,
         SQLSMALLINT NameLength1, SQLCHAR *SchemaName, SQLSMALLINT NameLength2,
         SQLCHAR *TableName, SQLSMALLINT NameLength3, SQLUSMALLINT Unique,
         SQLUSMALLINT Reserved),
        StatementHandle,
        (StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2,
         TableName, NameLength3, Unique, Reserved))
FORWARD(SQLTablePrivileges,
        (SQLHSTMT hstmt, SQLCHAR *szCatalogName, SQLSMALLINT cbCatalogName,
         SQLCHAR *szSchemaName, SQLSMALLINT cbSchemaName, SQLCHAR *szTableName,
         SQLSMALLINT cbTableName),
        hstmt,
        (hstmt, szCatalogName, cbCatalogName, szSchemaName, cbSchemaName,
         szTableName, cbTableName))
FORWARD(SQLTables,
        (SQLHSTMT StatementHandle, SQLCHAR *CatalogName,
         SQLSMALLINT NameLength1, SQLCHAR *SchemaName, SQLSMALLINT NameLength2,
         SQLCHAR *TableName, SQLSMALLINT NameLength3, SQLCHAR *TableType,
         SQLSMALLINT NameLength4),
        StatementHandle,
        (StatementHandle, CatalogName, NameLength1, SchemaName, NameLength2,
         TableName, NameLength3, TableType, NameLength4))
FORWARD(SQLTransact,
        (SQLHENV EnvironmentHandle, SQLHDBC ConnectionHandle,
         SQLUSMALLINT CompletionType),
        EnvironmentHandle,
        (EnvironmentHandle, ConnectionHandle, CompletionType))

// The driver manager allocates and frees statements with either call.
SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle,
                                 SQLHANDLE *OutputHandle) {
  // The input handle is the parent environment or connection, and its own diagnostic ends here as
  // it does on any other call.
  ClearDiagnostic(InputHandle);
  static const auto real = Real<decltype(&::SQLAllocHandle)>("SQLAllocHandle");
  const SQLRETURN rc = real(HandleType, InputHandle, OutputHandle);
  // Only statements are linked. The new handle is read from OutputHandle after a success, once the
  // SQLite3 driver has filled it in.
  if (SQL_SUCCEEDED(rc) && HandleType == SQL_HANDLE_STMT) {
    RememberStatement(*OutputHandle, InputHandle);
  }
  return rc;
}

// This is the older allocation call. It is linked like SQLAllocHandle, so a statement made this
// way also sees its connection's Behaviour.
SQLRETURN SQL_API SQLAllocStmt(SQLHDBC ConnectionHandle,
                               SQLHSTMT *StatementHandle) {
  ClearDiagnostic(ConnectionHandle);
  static const auto real = Real<decltype(&::SQLAllocStmt)>("SQLAllocStmt");
  const SQLRETURN rc = real(ConnectionHandle, StatementHandle);
  if (SQL_SUCCEEDED(rc)) RememberStatement(*StatementHandle, ConnectionHandle);
  return rc;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT HandleType, SQLHANDLE Handle) {
  // The handle is forgotten before the real free, whatever that free returns, so no stale entry is
  // left for a handle value that is later reused.
  Forget(Handle);
  static const auto real = Real<decltype(&::SQLFreeHandle)>("SQLFreeHandle");
  return real(HandleType, Handle);
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT StatementHandle, SQLUSMALLINT Option) {
  // SQL_DROP frees the statement. Other options, such as SQL_CLOSE, keep it alive, so only its
  // diagnostic ends and its link to the connection stays.
  if (Option == SQL_DROP) {
    Forget(StatementHandle);
  } else {
    ClearDiagnostic(StatementHandle);
  }
  static const auto real = Real<decltype(&::SQLFreeStmt)>("SQLFreeStmt");
  return real(StatementHandle, Option);
}

SQLRETURN SQL_API SQLFreeConnect(SQLHDBC ConnectionHandle) {
  // Links from statements to this connection stay in place. BehaviourOfStatement then finds no
  // connection entry and returns the defaults.
  Forget(ConnectionHandle);
  static const auto real = Real<decltype(&::SQLFreeConnect)>("SQLFreeConnect");
  return real(ConnectionHandle);
}

SQLRETURN SQL_API SQLDriverConnect(
    SQLHDBC hdbc, SQLHWND hwnd, SQLCHAR *szConnStrIn, SQLSMALLINT cbConnStrIn,
    SQLCHAR *szConnStrOut, SQLSMALLINT cbConnStrOutMax,
    SQLSMALLINT *pcbConnStrOut, SQLUSMALLINT fDriverCompletion) {
  ClearDiagnostic(hdbc);
  const char *in = reinterpret_cast<const char *>(szConnStrIn);
  // SQL_NTS means the string is nul-terminated; otherwise cbConnStrIn gives its length in bytes. A
  // null pointer is read as an empty string.
  const std::string text =
      in == nullptr ? std::string()
      : cbConnStrIn == SQL_NTS
          ? std::string(in)
          : std::string(in, static_cast<size_t>(cbConnStrIn));
  Behaviour behaviour;
  std::string rest = TakeTestKeys(text, &behaviour);
  {
    State &state = Shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Stored before connecting, whether or not the connection succeeds, and it replaces any
    // Behaviour kept for this handle. A string with no Test keys stores the defaults, which clears
    // earlier settings.
    state.connections[hdbc] = behaviour;
  }
  static const auto real =
      Real<decltype(&::SQLDriverConnect)>("SQLDriverConnect");
  // The stripped string is passed nul-terminated, so the SQLite3 driver never sees the Test keys,
  // and the output string it writes back does not contain them.
  return real(hdbc, hwnd, reinterpret_cast<SQLCHAR *>(&rest[0]), SQL_NTS,
              szConnStrOut, cbConnStrOutMax, pcbConnStrOut, fDriverCompletion);
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT StatementHandle, SQLINTEGER Attribute,
                                 SQLPOINTER Value, SQLINTEGER StringLength) {
  // Cleared first, so that a refusal recorded by an earlier call does not outlive that call.
  ClearDiagnostic(StatementHandle);
  // Checked before the SQLite3 driver is called, so a refused attribute never reaches it and the
  // statement keeps its previous value.
  if (BehaviourOfStatement(StatementHandle)
          .refused_stmt_attrs.count(Attribute) != 0) {
    SetDiagnostic(StatementHandle, "HYC00",
                  "Optional feature not implemented: statement attribute " +
                      std::to_string(Attribute));
    // The record is already set when SQL_ERROR returns, so the caller's next SQLGetDiagRec,
    // SQLGetDiagField or SQLError on this statement finds it.
    return SQL_ERROR;
  }
  static const auto real = Real<decltype(&::SQLSetStmtAttr)>("SQLSetStmtAttr");
  return real(StatementHandle, Attribute, Value, StringLength);
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT StatementHandle,
                             SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                             SQLPOINTER TargetValue, SQLLEN BufferLength,
                             SQLLEN *StrLen_or_Ind) {
  ClearDiagnostic(StatementHandle);
  static const auto real = Real<decltype(&::SQLGetData)>("SQLGetData");
  // Example: a 10-byte buffer and a 25-byte value give SQL_SUCCESS_WITH_INFO with 25 in the
  // indicator. Since 25 >= 10, with TestGetDataNoTotal=1 the caller sees SQL_NO_TOTAL, while a
  // 9-byte value is left alone. The Behaviour lookup comes last, so the lock is taken only for a
  // cut value.
  const SQLRETURN rc = real(StatementHandle, ColumnNumber, TargetType,
                            TargetValue, BufferLength, StrLen_or_Ind);
  // A cut value is one whose length does not fit the buffer with its
  // terminator.
  if (rc == SQL_SUCCESS_WITH_INFO && StrLen_or_Ind != nullptr &&
      *StrLen_or_Ind != SQL_NULL_DATA && *StrLen_or_Ind >= BufferLength &&
      BehaviourOfStatement(StatementHandle).get_data_no_total) {
    *StrLen_or_Ind = SQL_NO_TOTAL;
  }
  // The return code stays the SQLite3 driver's own; only the indicator may differ.
  return rc;
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT HandleType, SQLHANDLE Handle,
                                SQLSMALLINT RecNumber, SQLCHAR *Sqlstate,
                                SQLINTEGER *NativeError, SQLCHAR *MessageText,
                                SQLSMALLINT BufferLength,
                                SQLSMALLINT *TextLength) {
  Diagnostic own;
  // When this driver has a record for the handle, it replaces the SQLite3 driver's records
  // entirely, and only record 1 exists.
  if (TakeDiagnostic(Handle, &own)) {
    if (RecNumber != 1) return SQL_NO_DATA;
    // The capacity is fixed at 6: five SQLSTATE characters and the terminator.
    CopyOut(own.state, Sqlstate, 6, nullptr);
    // A refusal this driver makes carries no native error code, so 0 is reported.
    if (NativeError != nullptr) *NativeError = 0;
    CopyOut(own.message, MessageText, BufferLength, TextLength);
    return SQL_SUCCESS;
  }
  static const auto real = Real<decltype(&::SQLGetDiagRec)>("SQLGetDiagRec");
  return real(HandleType, Handle, RecNumber, Sqlstate, NativeError, MessageText,
              BufferLength, TextLength);
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT HandleType, SQLHANDLE Handle,
                                  SQLSMALLINT RecNumber,
                                  SQLSMALLINT DiagIdentifier,
                                  SQLPOINTER DiagInfo, SQLSMALLINT BufferLength,
                                  SQLSMALLINT *StringLength) {
  Diagnostic own;
  if (TakeDiagnostic(Handle, &own)) {
    // The header fields give a count of one record and SQL_ERROR as the return code, since the
    // only record SetDiagnostic is given here comes from a refusal that returned SQL_ERROR.
    if (RecNumber == 0 && DiagIdentifier == SQL_DIAG_NUMBER) {
      *static_cast<SQLINTEGER *>(DiagInfo) = 1;
      return SQL_SUCCESS;
    }
    if (RecNumber == 0 && DiagIdentifier == SQL_DIAG_RETURNCODE) {
      *static_cast<SQLRETURN *>(DiagInfo) = SQL_ERROR;
      return SQL_SUCCESS;
    }
    // Record fields exist only for record 1.
    if (RecNumber != 1) return SQL_NO_DATA;
    if (DiagIdentifier == SQL_DIAG_SQLSTATE) {
      CopyOut(own.state, static_cast<SQLCHAR *>(DiagInfo), BufferLength,
              StringLength);
      return SQL_SUCCESS;
    }
    if (DiagIdentifier == SQL_DIAG_MESSAGE_TEXT) {
      CopyOut(own.message, static_cast<SQLCHAR *>(DiagInfo), BufferLength,
              StringLength);
      return SQL_SUCCESS;
    }
    if (DiagIdentifier == SQL_DIAG_NATIVE) {
      *static_cast<SQLINTEGER *>(DiagInfo) = 0;
      return SQL_SUCCESS;
    }
    // Any other record field, such as SQL_DIAG_CLASS_ORIGIN, is not answered for this driver's own
    // record.
    return SQL_ERROR;
  }
  static const auto real =
      Real<decltype(&::SQLGetDiagField)>("SQLGetDiagField");
  // With no record of its own, every field comes from the SQLite3 driver.
  return real(HandleType, Handle, RecNumber, DiagIdentifier, DiagInfo,
              BufferLength, StringLength);
}

SQLRETURN SQL_API SQLError(SQLHENV EnvironmentHandle, SQLHDBC ConnectionHandle,
                           SQLHSTMT StatementHandle, SQLCHAR *Sqlstate,
                           SQLINTEGER *NativeError, SQLCHAR *MessageText,
                           SQLSMALLINT BufferLength, SQLSMALLINT *TextLength) {
  // SQLError reports each record once.
  for (SQLHANDLE handle :
       {StatementHandle, ConnectionHandle, EnvironmentHandle}) {
    Diagnostic own;
    // The first non-null handle with a record answers, checked in the order statement, connection,
    // environment.
    if (handle != nullptr && TakeDiagnostic(handle, &own)) {
      // Unlike SQLGetDiagRec, this removes the record once it is copied, so the next SQLError on
      // the same handles falls through to the SQLite3 driver.
      ClearDiagnostic(handle);
      CopyOut(own.state, Sqlstate, 6, nullptr);
      if (NativeError != nullptr) *NativeError = 0;
      CopyOut(own.message, MessageText, BufferLength, TextLength);
      return SQL_SUCCESS;
    }
  }
  // No record was found on any of the three handles, so the SQLite3 driver's SQLError answers.
  static const auto real = Real<decltype(&::SQLError)>("SQLError");
  return real(EnvironmentHandle, ConnectionHandle, StatementHandle, Sqlstate,
              NativeError, MessageText, BufferLength, TextLength);
}

}  // extern "C"
