#include <windows.h>

#include <string>
#include <vector>

#include "platform/user_name.h"
#include "system_handle.h"
#include "wide_text.h"

namespace terazi {

std::string CurrentUserName() {
  // The token's account rather than the USERNAME and USERDOMAIN variables,
  // which the user's environment may change.
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "";
  const UniqueHandle owner(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return "";
  std::vector<unsigned char> info(size);
  if (!GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
    return "";
  }
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(info.data())->User.Sid;
  std::vector<wchar_t> name(256);
  std::vector<wchar_t> domain(256);
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD domain_size = static_cast<DWORD>(domain.size());
    SID_NAME_USE use;
    if (LookupAccountSidW(nullptr, sid, name.data(), &name_size, domain.data(),
                          &domain_size, &use)) {
      const std::wstring user(name.data());
      const std::wstring prefix(domain.data());
      return Utf8FromWide(prefix.empty() ? user : prefix + L"\\" + user);
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return "";
    // The sizes the call asked for, with their terminating NULs.
    name.resize(name_size + 1);
    domain.resize(domain_size + 1);
  }
  return "";
}

}  // namespace terazi
