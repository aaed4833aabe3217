#include "posdb/refusal.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/message_text.h"
#include "platform/user_name.h"
#include "posdb/ascii.h"
#include "posdb/product_query.h"
#include "texts/texts.h"

namespace terazi {
namespace {

// A value of the settings shown in the line is cut to this many characters.
constexpr size_t kShownValueChars = 60;

// SQL Server's own message numbers.
constexpr long kCannotOpenDatabase = 4060;
constexpr long kLoginFailed = 18456;
constexpr long kUntrustedDomain = 18452;
constexpr long kDeadlockVictim = 1205;
// Attaching a database file: the file cannot be opened or created (5120,
// 5105, 5133), the physical file names are wrong (1813), a file of it
// cannot be attached (1832), a certificate or key of the file (15105), an
// auto-named database's file (15350).
constexpr std::initializer_list<long> kAttachFailed = {1813, 1832,  5105, 5120,
                                                       5133, 15105, 15350};
// Windows' answers when the chain of the server's certificate or its name
// is not trusted: SEC_E_UNTRUSTED_ROOT, SEC_E_WRONG_PRINCIPAL,
// CERT_E_UNTRUSTEDROOT, CERT_E_EXPIRED, CERT_E_CN_NO_MATCH.
constexpr std::initializer_list<long> kCertificateRefused = {
    -2146893019, -2146893022, -2146762487, -2146762495, -2146762481};
// FreeTDS's own numbers: the server cannot be reached (20009), a read or a
// write failed (20004, 20006), the server ended the connection (20017), and
// its wait ran out (20003).
constexpr long kFreeTdsUnreachable = 20009;
constexpr std::initializer_list<long> kFreeTdsLinkLost = {20004, 20006, 20017};
constexpr long kFreeTdsTimedOut = 20003;
// WAIT_TIMEOUT, the number Microsoft's drivers give a network wait that ran
// out: a timeout, not a refusal.
constexpr long kWaitTimeout = 258;

bool IsOneOf(long native, std::initializer_list<long> natives) {
  for (const long n : natives) {
    if (n == native) return true;
  }
  return false;
}

bool IsTimeout(const DiagnosticRecord& r) {
  return r.state == "HYT00" || r.state == "HYT01" ||
         r.native == kFreeTdsTimedOut;
}

bool IsCertificate(const DiagnosticRecord& r) {
  return IsOneOf(r.native, kCertificateRefused) ||
         AsciiLower(r.text).find("certificate") != std::string::npos;
}

// Microsoft's drivers give the network's own error number with 08001 (2,
// 53, 10061, 11001, -1 for an instance not found); FreeTDS gives 08S01 and
// 20009, and adds 08001 without a number to every failed login.
bool IsUnreachable(const DiagnosticRecord& r) {
  if (r.native == kFreeTdsUnreachable) return true;
  if (IsOneOf(r.native, kFreeTdsLinkLost)) return true;
  return (r.state == "08001" || r.state == "08S01") && r.native != 0 &&
         r.native != kWaitTimeout;
}

bool IsLinkLost(const DiagnosticRecord& r) {
  return r.state == "08S01" || IsOneOf(r.native, kFreeTdsLinkLost);
}

// The server as the settings name it: "KASA", "KASA\SQLEXPRESS", with the
// port when one is given.
std::string ShownServer(const ConnectTarget& target) {
  std::string name = target.server;
  if (!target.instance.empty()) name += "\\" + target.instance;
  name = TextForMessage(name, kShownValueChars);
  if (target.port.empty()) return name;
  return FillText(kServerWithPort,
                  {{"sunucu", name},
                   {"port", TextForMessage(target.port, kShownValueChars)}});
}

std::string Shown(const std::string& value) {
  return TextForMessage(value, kShownValueChars);
}

}  // namespace

std::string RefusalLine(const std::vector<DiagnosticRecord>& records,
                        const ConnectTarget& target, FailureStep step,
                        const std::string& windows_user) {
  if (!target.sql_server) return "";
  auto any = [&records](auto&& test) {
    for (const DiagnosticRecord& r : records) {
      if (test(r)) return true;
    }
    return false;
  };
  auto native = [&any](long number) {
    return any(
        [number](const DiagnosticRecord& r) { return r.native == number; });
  };
  const std::string server = ShownServer(target);
  const bool connect = step == FailureStep::kConnect;

  // The server's own numbers first: they name the cause, where the
  // driver's states only name the step that failed. A file that cannot be
  // attached, then a database that cannot be opened, are why the login that
  // SQL Server reports with them failed.
  if (any([](const DiagnosticRecord& r) {
        return IsOneOf(r.native, kAttachFailed);
      })) {
    return FillText(kRefusalAttach,
                    {{"yol", Shown(target.attach_file)}, {"sunucu", server}});
  }
  if (native(kCannotOpenDatabase)) {
    if (target.database.empty()) {
      return FillText(kRefusalDefaultDatabase, {{"sunucu", server}});
    }
    return FillText(kRefusalDatabase, {{"sunucu", server},
                                       {"veritabanı", Shown(target.database)}});
  }
  if (native(kUntrustedDomain)) {
    return FillText(kRefusalUntrusted,
                    {{"sunucu", server}, {"kullanıcı", Shown(windows_user)}});
  }
  if (native(kLoginFailed)) {
    if (target.integrated) {
      return FillText(kRefusalWindowsLogin,
                      {{"sunucu", server}, {"kullanıcı", Shown(windows_user)}});
    }
    return FillText(kRefusalSqlLogin,
                    {{"sunucu", server}, {"kullanıcı", Shown(target.user)}});
  }
  if (native(kDeadlockVictim)) return kRefusalDeadlock;
  if (connect) {
    if (any(IsCertificate)) {
      return FillText(kRefusalCertificate, {{"sunucu", server}});
    }
    if (any(IsUnreachable)) {
      return FillText(kRefusalServer, {{"sunucu", server}});
    }
    if (any(IsTimeout)) {
      return FillText(
          kRefusalLoginTimeout,
          {{"sunucu", server},
           {"saniye", std::to_string(target.login_timeout_seconds)}});
    }
    return "";
  }
  if (any(IsTimeout)) {
    return FillText(
        kRefusalQueryTimeout,
        {{"sunucu", server}, {"saniye", std::to_string(kQueryTimeoutSeconds)}});
  }
  if (any(IsLinkLost)) return FillText(kRefusalLinkLost, {{"sunucu", server}});
  return "";
}

Status ExplainRefusal(const Status& status, const ConnectTarget& target,
                      FailureStep step) {
  if (status.ok() || status.diagnostics().empty() || !target.sql_server) {
    return status;
  }
  const std::string line =
      RefusalLine(status.diagnostics(), target, step, CurrentUserName());
  if (line.empty()) return status;
  return Status::Error(line + "\n" + status.message())
      .WithDiagnostics(status.diagnostics());
}

}  // namespace terazi
