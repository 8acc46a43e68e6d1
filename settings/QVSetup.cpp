/*
 * Moves the server setup between the registry and a SetupInfo, and offers the host lookup, service
 * probe and message boxes used around it. LoadSetup reads each value as trimmed text and replaces
 * blank or unusable ones with defaults; later fields build on earlier ones, so the order of its
 * steps matters. SaveSetup writes the values back as text, then appends a stamp to a file in the
 * program folder. Registry access goes through QVWin, and QV::AppPath must be set before either is
 * called.
 */
#include "settings/QVSetup.h"

#include <windows.h>

#include <utility>

#include "settings/QVWin.h"
#include "toolkit/App.h"

namespace QVSetup {

Bool16 PasswordEdited = QV::kFalse;

// A const at namespace scope is local to its file by default; the extern declaration in the header
// is what lets other files link to it.
const wchar_t* const DefaultAlternateServer = L"http://www.tolvik.com/downloads";

namespace {

constexpr const wchar_t* kAppName = L"Quorvane Server";
// GetSetupValue joins this to the product tree, which gives the key that SaveSetup opens as
// kSetupKey; the two must change together.
constexpr const wchar_t* kSection = L"Setup";

// Sign and decimal digits only; false for anything else or a value outside low..high.
bool ReadNumber(const std::wstring& text, long long low, long long high, long long& value) {
  const std::wstring t = QV::TrimBlanks(text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) negative = (t[i++] == L'-');
  // Catches both an empty text and a lone sign.
  if (i == t.size()) return false;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < L'0' || t[i] > L'9') return false;
    v = v * 10 + (t[i] - L'0');
    // One past high is let through because the lowest negative value has that magnitude: "-32768"
    // reaches 32768 here and passes the range check once negated. With the 16-bit limits, "70000"
    // stops at its fifth digit.
    if (v > high + 1) return false;  // beyond every width; stops the growth
  }
  if (negative) v = -v;
  if (v < low || v > high) return false;
  value = v;
  return true;
}

// The default stands in only when the key or value cannot be read. A value stored blank comes back
// empty, which is why LoadSetup checks for empty again.
std::wstring Read(const wchar_t* valueName, const std::wstring& defaultText) {
  return QV::TrimBlanks(QVWin::GetSetupValue(kAppName, kSection, valueName, defaultText));
}

}  // namespace

std::int16_t ReadNumber16(const std::wstring& text) {
  long long v = 0;
  return ReadNumber(text, -32768, 32767, v) ? static_cast<std::int16_t>(v) : 0;
}

std::int32_t ReadNumber32(const std::wstring& text) {
  long long v = 0;
  return ReadNumber(text, -2147483647LL - 1, 2147483647LL, v) ? static_cast<std::int32_t>(v)
                                                              : 0;
}

// Adds no port itself; a caller that needs one passes it within hostPart.
std::wstring MakeCodeBaseURL(const std::wstring& hostPart) {
  return L"http://" + hostPart + L"/" + L"QVDocs";
}

void LoadSetup(SetupInfo& setup) {
  setup.ServerName = Read(L"ServerName", L"");
  if (setup.ServerName.empty()) {
    std::wstring domain, host;
    GetTcpHostDomain(domain, host);
    setup.ServerName = host + L"." + domain;
  }

  setup.SmtpServerName = Read(L"SmtpServerName", L"");
  // Needs the final ServerName from above. The field stays filled only where the two names differ,
  // compared exactly, case included.
  if (setup.SmtpServerName == setup.ServerName) setup.SmtpServerName.clear();

  setup.AliasPath = Read(L"Alias Path", L"");
  if (setup.AliasPath.empty()) setup.AliasPath = QV::AppPath;

  setup.AdminEmail = Read(L"Admin Email Address", L"");
  setup.RootPassword = Read(L"Root Password", L"");

  setup.AlternateServer = Read(L"Alternate Server", DefaultAlternateServer);
  if (setup.AlternateServer.empty()) setup.AlternateServer = DefaultAlternateServer;

  setup.Port = ReadNumber16(Read(L"Port Number", L"80"));
  // Text that is no number reads as 0, so "abc" ends as 80 just like "0" or "-5".
  if (setup.Port < 1) setup.Port = 80;

  setup.JavaCodebase = Read(L"Java Codebase", L"");
  if (setup.JavaCodebase.empty()) {
    // Uses the corrected Port, so it must come after that check. Port 80 is left out as the HTTP
    // default; 8080 is added to the host after a colon.
    setup.JavaCodebase =
        setup.Port == 80 ? MakeCodeBaseURL(setup.ServerName)
                         : MakeCodeBaseURL(setup.ServerName + L":" + std::to_wstring(setup.Port));
  }

  setup.SmtpPort = ReadNumber16(Read(L"SMTP Port Number", L"25"));
  if (setup.SmtpPort < 1) setup.SmtpPort = 25;

  setup.MaxBounced = ReadNumber16(Read(L"MaxBounced", L"100"));
  if (setup.MaxBounced < 1) setup.MaxBounced = 100;

  setup.LastMember = ReadNumber32(Read(L"LastMember", L"0"));
  if (setup.LastMember < 0) setup.LastMember = 0;

  setup.LastGroup = ReadNumber32(Read(L"LastGroup", L"0"));
  if (setup.LastGroup < 0) setup.LastGroup = 0;
}

// LastMember and LastGroup are loaded but not written here, so a save leaves their stored values
// alone.
bool SaveSetup(const SetupInfo& setup) {
  HKEY key = nullptr;
  // RegOpen never creates a key, so a missing one ends the save before the change sign is given.
  if (!QVWin::RegOpen(key, HKEY_USERS, kSetupKey, KEY_ALL_ACCESS)) return false;

  // Every value is written even when one before it failed; the result tells whether all were.
  const std::pair<const wchar_t*, std::wstring> values[] = {
      {L"ServerName", setup.ServerName},
      {L"SmtpServerName", setup.SmtpServerName},
      {L"Alias Path", setup.AliasPath},
      {L"Admin Email Address", setup.AdminEmail},
      {L"Root Password", setup.RootPassword},
      {L"Alternate Server", setup.AlternateServer},
      {L"Java Codebase", setup.JavaCodebase},
      {L"Port Number", std::to_wstring(setup.Port)},
      {L"SMTP Port Number", std::to_wstring(setup.SmtpPort)},
      {L"MaxBounced", std::to_wstring(setup.MaxBounced)},
  };
  bool stored = true;
  for (const auto& value : values)
    if (!QVWin::RegSetString(key, value.first, value.second)) stored = false;
  QVWin::RegClose(key);

  // The engine's sign that the setup changed; only after the key is closed.
  QV::AppendLine(QV::AppPath + L"\\qvs.set", QV::NowStamp());
  return stored;
}

Bool16 GetTcpHostDomain(std::wstring& domain, std::wstring& host) {
  domain.clear();
  host.clear();
  std::wstring text;
  HKEY key = nullptr;
  if (QVWin::RegOpen(key, HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Services\\VxD\\MSTCP")) {
    text.clear();
    if (QVWin::RegQueryString(key, L"Domain", text)) domain = text;
    text.clear();
    if (QVWin::RegQueryString(key, L"HostName", text)) host = text;
    QVWin::RegClose(key);
  }
  // The first key belongs to Windows 9x networking; the second is consulted unless both names were
  // found.
  if (!host.empty() && !domain.empty()) return QV::kTrue;

  key = nullptr;
  if (!QVWin::RegOpen(key, HKEY_LOCAL_MACHINE,
                      L"System\\ControlSet001\\Services\\Tcpip\\Parameters"))
    return QV::kTrue;
  text.clear();
  // A value read here replaces the one from the first key; a failed read leaves that one standing.
  if (QVWin::RegQueryString(key, L"Domain", text)) domain = text;
  text.clear();
  if (QVWin::RegQueryString(key, L"HostName", text)) host = text;
  QVWin::RegClose(key);
  return QV::kTrue;
}

Bool16 IsServiceInstalled() {
  const std::wstring path = std::wstring(L"SYSTEM\\CurrentControlSet\\Services") + L"\\" +
                            QV::kProductName;
  std::wstring displayName;
  // Being able to read DisplayName as a string is the whole test; its text is dropped, and whether
  // the service runs is not asked.
  return QV::ToBool16(QVWin::RegGetString(HKEY_LOCAL_MACHINE, path, L"DisplayName", displayName));
}

void ShowError(const std::wstring& message) {
  constexpr UINT kStyle = MB_OK | MB_ICONWARNING;
  static_assert(kStyle == 48, "warning box style");
  // Restores the pointer first, so that a busy cursor does not stay over the box.
  tk::SetMousePointer(tk::vbDefault);
  tk::MsgBox(message, kStyle, L"Error - Quorvane 1.5");
}

Bool16 AskYesNo(const std::wstring& question) {
  // 4 + 32 + 256 = 292. The second button, No, is the default, so a stray Enter does not confirm.
  constexpr UINT kStyle = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
  static_assert(kStyle == 292, "question box style");
  tk::SetMousePointer(tk::vbDefault);
  return QV::ToBool16(tk::MsgBox(question, kStyle, L"Quorvane") == IDYES);
}

}  // namespace QVSetup
