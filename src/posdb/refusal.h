// SQL Server's common refusals told in Turkish: what the server or the
// driver refused, chosen over all the diagnostic records of a failed call,
// and what the program tried, on the line before the driver's own words.
#ifndef TERAZI_POSDB_REFUSAL_H_
#define TERAZI_POSDB_REFUSAL_H_

#include <string>
#include <vector>

#include "platform/status.h"
#include "posdb/connstr.h"

namespace terazi {

// Where the run was when the call failed: a wait that ran out and a lost
// link mean another thing at the login than during the product query.
enum class FailureStep { kConnect, kQuery };

// The Turkish line that names the refusal `records` report and what was
// tried (`target`; `windows_user` is the login of integrated security),
// or "" when none of them is one the program knows, or the target is no SQL
// Server. The records are looked at all together, whatever their order; of
// the refusals they report, the one that names the cause decides: a
// database file not attachable (1813, 1832, 5105, 5120, 5133, 15105,
// 15350) and a database that cannot be opened (4060) before the failed
// login SQL Server sends with them (18456); a Windows login not trusted
// (18452); a failed login (18456); a deadlock victim (1205); then, at the
// login, the server's
// certificate not trusted, a server not found or refusing (SQLSTATE 08001
// or 08S01 with a number of the network, FreeTDS's 20009) and the login
// timeout (HYT00, HYT01); during the query, its timeout and a link lost
// (08S01, FreeTDS's 20004, 20006, 20017). Never the password.
std::string RefusalLine(const std::vector<DiagnosticRecord>& records,
                        const ConnectTarget& target, FailureStep step,
                        const std::string& windows_user);

// `status` with RefusalLine on its own line before its message, when there
// is one, for the user this process runs as.
Status ExplainRefusal(const Status& status, const ConnectTarget& target,
                      FailureStep step);

}  // namespace terazi

#endif  // TERAZI_POSDB_REFUSAL_H_
