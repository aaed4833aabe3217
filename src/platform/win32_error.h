// The Win32 side of Status: the one helper that turns a Windows error number
// (GetLastError) into a Status. Used only by *_win32.cpp sources.
#ifndef TERAZI_PLATFORM_WIN32_ERROR_H_
#define TERAZI_PLATFORM_WIN32_ERROR_H_

#include <string>

#include "platform/status.h"

namespace terazi {

// The system's own text for a Windows error number (FormatMessageW), as UTF-8
// without the line end Windows puts after it; "" when the system has no text
// for it.
std::string Win32ErrorText(unsigned long err);

// "context: <text> (error N)", or "<text> (error N)" when context is empty,
// "error N" in place of "<text> (error N)" when the system has no text;
// code() is `err` and description() the text of Win32ErrorText.
Status Win32Status(const std::string& context, unsigned long err);

// Win32Status for GetLastError(), read before anything else can change it.
Status LastErrorStatus(const std::string& context);

}  // namespace terazi

#endif  // TERAZI_PLATFORM_WIN32_ERROR_H_
