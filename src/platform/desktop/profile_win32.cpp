/*
 * Profile reads and writes on Windows go straight to the system's ANSI private-profile calls, so
 * their behaviour is the system's own.
 */
#include <windows.h>

#include "platform/desktop/profile.h"

namespace terazi {

unsigned long ProfileGetString(const char* section, const char* key,
                               const char* default_text, char* buffer,
                               unsigned long size, const char* file) {
  // The returned count leaves out the ending NUL; the tests check that.
  return GetPrivateProfileStringA(section, key, default_text, buffer, size,
                                  file);
}

bool ProfileWriteString(const char* section, const char* key, const char* value,
                        const char* file) {
  // The BOOL result is turned into bool by comparing it with FALSE.
  return WritePrivateProfileStringA(section, key, value, file) != FALSE;
}

}  // namespace terazi
