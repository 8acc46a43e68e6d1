// The server setup record and its registry store, the host lookup, the service probe, and
// the warning and question boxes.
#pragma once

#include <cstdint>
#include <string>

#include "settings/QV.h"

namespace QVSetup {

using QV::Bool16;

struct SetupInfo {
  std::int16_t Port = 0;
  std::int16_t SmtpPort = 0;
  std::wstring ServerName;
  std::wstring SmtpServerName;
  std::wstring AliasPath;
  std::wstring AdminEmail;
  std::wstring RootPassword;  // stored (scrambled) form
  std::wstring AlternateServer;
  std::wstring JavaCodebase;
  std::int16_t MaxBounced = 0;
  std::int32_t LastMember = 0;
  std::int32_t LastGroup = 0;
};

// True once the password box has changed since the setup dialog was last filled.
extern Bool16 PasswordEdited;

// Number reading of the setup store: blanks trimmed, then an optional sign and decimal digits
// only; anything else, or a value outside the width, reads as 0.
std::int16_t ReadNumber16(const std::wstring& text);
std::int32_t ReadNumber32(const std::wstring& text);

// The setup key under HKEY_USERS: the section "Setup" of the product tree.
constexpr const wchar_t* kSetupKey = L".Default\\Software\\Tolvik\\Quorvane\\Setup";

void LoadSetup(SetupInfo& setup);
// True only when the setup key opened and all ten values were written.
bool SaveSetup(const SetupInfo& setup);
std::wstring MakeCodeBaseURL(const std::wstring& hostPart);
extern const wchar_t* const DefaultAlternateServer;

Bool16 GetTcpHostDomain(std::wstring& domain, std::wstring& host);
Bool16 IsServiceInstalled();

void ShowError(const std::wstring& message);
Bool16 AskYesNo(const std::wstring& question);

}  // namespace QVSetup
