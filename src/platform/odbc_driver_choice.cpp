#include "platform/odbc_driver_choice.h"

#include <cctype>
#include <cstdlib>

namespace terazi {
namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const size_t begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  const size_t end = s.find_last_not_of(" \t\r\n");
  return s.substr(begin, end - begin + 1);
}

bool IsDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// "sqlncli10.1" -> "sqlncli10": the provider without its version suffix.
std::string ProviderStem(const std::string& provider) {
  std::string p = Lower(Trim(provider));
  const size_t dot = p.rfind('.');
  if (dot != std::string::npos && IsDigits(p.substr(dot + 1))) p.resize(dot);
  return p;
}

std::string Sibling(const std::string& provider) {
  const std::string stem = ProviderStem(provider);
  if (stem == "sqlncli") return "SQL Native Client";
  if (stem == "sqlncli10") return "SQL Server Native Client 10.0";
  if (stem == "sqlncli11") return "SQL Server Native Client 11.0";
  return "";
}

// The NN of "ODBC Driver NN for SQL Server", or -1 for any other name.
int OdbcDriverVersion(const std::string& name) {
  static const std::string kHead = "odbc driver ";
  static const std::string kTail = " for sql server";
  const std::string n = Lower(name);
  if (n.size() <= kHead.size() + kTail.size() ||
      n.compare(0, kHead.size(), kHead) != 0 ||
      n.compare(n.size() - kTail.size(), kTail.size(), kTail) != 0) {
    return -1;
  }
  const std::string number =
      n.substr(kHead.size(), n.size() - kHead.size() - kTail.size());
  if (!IsDigits(number) || number.size() > 4) return -1;
  return std::atoi(number.c_str());
}

// Native Client versions times ten ("SQL Server Native Client 11.0" -> 110;
// "SQL Native Client", of SQL Server 2005, -> 90), or -1 for other names.
int NativeClientVersion(const std::string& name) {
  static const std::string kHead = "sql server native client ";
  const std::string n = Lower(name);
  if (n == "sql native client") return 90;
  if (n.size() <= kHead.size() || n.compare(0, kHead.size(), kHead) != 0) {
    return -1;
  }
  const std::string number = n.substr(kHead.size());
  const size_t dot = number.find('.');
  const std::string major = number.substr(0, dot);
  const std::string minor =
      dot == std::string::npos ? "0" : number.substr(dot + 1);
  if (!IsDigits(major) || !IsDigits(minor) || major.size() > 3 ||
      minor.size() != 1) {
    return -1;
  }
  return std::atoi(major.c_str()) * 10 + std::atoi(minor.c_str());
}

// One of Microsoft's drivers with no keys of its own: "SQL Server", a
// Native Client, or an ODBC Driver NN (`odbc_driver_version`, else -1).
SqlServerDriver Named(const std::string& name, int odbc_driver_version) {
  SqlServerDriver driver;
  driver.name = name;
  // Native Client's connection string rules: "The first closing brace in
  // the value is assumed to terminate the value"; the "SQL Server" driver
  // reads them alike. Driver 17 and later read "}}" as one '}'.
  driver.reads_doubled_braces = odbc_driver_version >= 17;
  driver.has_trust_server_certificate =
      odbc_driver_version >= 0 || NativeClientVersion(name) >= 0;
  driver.keeps_local_name = Lower(name) == "sql server";
  return driver;
}

}  // namespace

SqlServerDriver ChooseSqlServerDriverFrom(
    const std::string& provider, const std::vector<std::string>& installed) {
  const std::string sibling = Lower(Sibling(provider));
  if (!sibling.empty()) {
    for (const std::string& name : installed) {
      if (Lower(name) == sibling) return Named(name, -1);
    }
  }
  const std::string* best = nullptr;
  int best_version = -1;
  for (const std::string& name : installed) {
    const int v = OdbcDriverVersion(name);
    if (v > best_version) best = &name, best_version = v;
  }
  if (best != nullptr) {
    SqlServerDriver driver = Named(*best, best_version);
    if (best_version >= 18) {
      driver.unencrypted_keys = {{"Encrypt", "no"},
                                 {"TrustServerCertificate", "yes"}};
      driver.strict_keys = {{"Encrypt", "strict"}};
    }
    return driver;
  }
  for (const std::string& name : installed) {
    const int v = NativeClientVersion(name);
    if (v > best_version) best = &name, best_version = v;
  }
  if (best != nullptr) return Named(*best, -1);
  return Named("SQL Server", -1);
}

}  // namespace terazi
