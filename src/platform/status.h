// The program's one way to report an error: a Status is either ok or carries
// a message meant for the user. Errors from the operating system and from
// ODBC are turned into a Status by one helper each (ErrnoStatus here,
// Win32Status in win32_error.h, OdbcStatus in posdb/odbc.h). No function
// reports a failure by throwing; an exception is only what the language
// throws (out of memory, a thread that cannot start), and it goes up to the
// program's one catch (app/program.cpp), the row walk carrying one from its
// second thread to the caller's (export/pipeline.h). A Status that is returned
// must be looked at: dropping one unseen is a compiler warning (an error with
// warnings as errors).
#ifndef TERAZI_PLATFORM_STATUS_H_
#define TERAZI_PLATFORM_STATUS_H_

#include <string>
#include <utility>
#include <vector>

namespace terazi {

// One diagnostic record of a failed ODBC call, as the driver gave it.
struct DiagnosticRecord {
  std::string state;  // the SQLSTATE, five characters
  long native = 0;    // the driver's or the server's own error number
  std::string text;   // the driver's words, cut and cleaned for a message
};

class [[nodiscard]] Status {
 public:
  Status() = default;
  static Status Error(std::string message) {
    Status s;
    s.failed_ = true;
    s.message_ = std::move(message);
    return s;
  }
  // An error reported by the operating system: its error number (errno, or
  // GetLastError on Windows) and the system's own text for it.
  static Status SystemError(std::string message, long code,
                            std::string description) {
    Status s = Error(std::move(message));
    s.code_ = code;
    s.description_ = std::move(description);
    return s;
  }

  bool ok() const { return !failed_; }
  // Empty for an ok status.
  const std::string& message() const { return message_; }
  // The system's error number and its text, without context; 0 and empty
  // unless the error came from the operating system.
  long code() const { return code_; }
  const std::string& description() const { return description_; }

  // The same error, known as "busy": another process holds for a while what
  // this one needs (a folder's lock); nothing is wrong with the system. Set
  // where the system's answer is read, so that no caller compares codes.
  Status AsBusy() const {
    Status s = *this;
    s.busy_ = true;
    return s;
  }
  bool busy() const { return busy_; }

  // What the user can mend, where the system's answer says it for certain;
  // set where that answer is read, like busy(), so that no caller compares
  // codes. kFolderMissing: the folder a file was to go into is not there.
  // kReadOnly: the file is read-only (the program looked at its attribute).
  // kHeld: another program holds the file open and kept holding it through
  // the wait (Windows' sharing and lock violations). kAccessDenied: Windows
  // refused the file, which it does when the user lacks the right and when
  // the file is being deleted.
  enum class Cause { kOther, kFolderMissing, kReadOnly, kHeld, kAccessDenied };
  Status WithCause(Cause cause) const {
    Status s = *this;
    s.cause_ = cause;
    return s;
  }
  Cause cause() const { return cause_; }

  // The same error, with every diagnostic record of the failed ODBC call
  // that it reports, in the driver's order; set only by OdbcStatus, so that
  // what the server refused can be told from its numbers, not its words.
  Status WithDiagnostics(std::vector<DiagnosticRecord> records) const {
    Status s = *this;
    s.diagnostics_ = std::move(records);
    return s;
  }
  // Empty unless the error came from ODBC diagnostics.
  const std::vector<DiagnosticRecord>& diagnostics() const {
    return diagnostics_;
  }

  // The same error, its message led by `context` and ": ".
  Status WithContext(const std::string& context) const {
    if (ok()) return *this;
    Status s = *this;
    s.message_ = context + ": " + message_;
    return s;
  }

 private:
  bool failed_ = false;
  std::string message_;
  long code_ = 0;
  std::string description_;
  bool busy_ = false;
  Cause cause_ = Cause::kOther;
  std::vector<DiagnosticRecord> diagnostics_;
};

// "context: <strerror text> (errno N)", or "<strerror text> (errno N)" when
// context is empty.
Status ErrnoStatus(const std::string& context, int err);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_STATUS_H_
