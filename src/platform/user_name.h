// Who runs the program, as the database server knows a Windows login.
#ifndef TERAZI_PLATFORM_USER_NAME_H_
#define TERAZI_PLATFORM_USER_NAME_H_

#include <string>

namespace terazi {

// The name of the user the process runs as (UTF-8): on Windows
// "DOMAIN\user" (a local account's domain is the computer's name), as SQL
// Server names the login of Windows' integrated security; elsewhere the
// login name. "" when the system does not tell.
std::string CurrentUserName();

}  // namespace terazi

#endif  // TERAZI_PLATFORM_USER_NAME_H_
