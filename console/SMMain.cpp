/*
 * Runs the console: starts the engine, keeps the displayed address and the login shortcut in step
 * with the setup, checks and saves the setup dialog, and handles shutdown. Main sets the paths
 * that everything else builds on, LocalInit fills the windows, and then either the engine is
 * started or, in service mode, the setup dialog may open. Shutdown is a handshake through a marker
 * file: the console writes it, the timer waits for it to vanish, and only then may the main window
 * close. Two flags carry that state between the close request and the timer.
 */
#include "console/SMMain.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "console/FMain.h"
#include "console/FSetup.h"
#include "settings/QV.h"
#include "settings/QVSetup.h"
#include "settings/QVWin.h"
#include "toolkit/App.h"

namespace SMMain {

// Full path of the shortcut file. LocalInit sets it before anything writes or opens the shortcut.
std::wstring LoginShortcut;
QVSetup::SetupInfo StartupSetup;
// The record behind the dialog: reloaded whenever the dialog loads, changed by Defaults, and read
// by the HTTP port rule for its host name. OK builds a separate record and leaves this one alone.
QVSetup::SetupInfo DialogSetup;
// Set once the marker has been written. From then on a close request no longer asks the user but
// waits for the engine.
Bool16 ShutdownRequested = QV::kFalse;
// Set by the timer once the marker is gone; outside service mode the main window cannot close
// before that.
Bool16 EngineTerminated = QV::kFalse;

namespace {
const std::wstring kProductTitle = std::wstring(QV::kProductName) + L" " + QV::kProductVersion;
const std::wstring kExited = kProductTitle + L" Exited.";

// Starts a process in the given show state; neither waits nor keeps a handle, and a failure
// is ignored. An empty program leaves its search to the command line.
void StartProcess(const std::wstring& program, const std::wstring& line, WORD show) {
  // CreateProcessW may write to its command line, so it needs a mutable, null-terminated copy.
  std::vector<wchar_t> commandLine(line.begin(), line.end());
  commandLine.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = show;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(program.empty() ? nullptr : program.c_str(), commandLine.data(), nullptr,
                     nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    // Closing these handles does not affect the new process; it only releases the console's
    // references.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Start-up

void Main() {
  tk::SetMousePointer(tk::vbHourglass);
  QV::ExeName = tk::ExeName();
  QV::AppPath = tk::AppPath();
  // The log path needs both values above, and the check for a running instance below already
  // writes to the log.
  QV::LogFile = QV::AppPath + L"\\" + QV::ExeName + L".log";
  // A second instance leaves here, ahead of LocalInit and StartEngine, so it neither rewrites the
  // shortcut nor launches another engine.
  if (tk::PrevInstance()) {
    QV::WriteLog(L"SMMain", L"Main", kExited, L"", 0, 1);
    tk::SetMousePointer(tk::vbDefault);
    tk::End();
  }
  QV::ProductTitle = kProductTitle;
  tk::SetHelpFile(QV::AppPath + L"\\QVServer.hlp");
  QV::InitPaths();
  LocalInit();
  // In service mode the console does not launch the engine; the dialog opens only for the setup
  // switch.
  if (!QV::ServiceInstalled)
    StartEngine();
  else if (IsSetupSwitch(tk::Command()))
    FSetup::Form.Show();
  tk::SetMousePointer(tk::vbDefault);
}

void LocalInit() {
  FMain::Form.Show();
  // The menus stay off until the setup is loaded and the shortcut written, so neither Setup nor
  // Exit can be chosen from them in between.
  FMain::mnuFile.SetEnabled(false);
  FMain::mnuHelp.SetEnabled(false);
  FMain::TSetup.SetInterval(10000);
  FMain::TSetup.SetEnabled(false);
  LoginShortcut = QV::AppPath + L"\\QVLogin.URL";
  QVSetup::LoadSetup(StartupSetup);
  FillSetupForm(StartupSetup);  // the first touch loads the dialog, hidden
  const std::wstring address = WebAddress(StartupSetup.ServerName, StartupSetup.Port);
  FMain::ServerURL.SetCaption(address);
  // Depends on the shortcut path set earlier in this method.
  WriteLoginShortcut(address);
  FMain::mnuFile.SetEnabled(true);
  FMain::mnuHelp.SetEnabled(true);
  EngineTerminated = QV::kFalse;
  ShutdownRequested = QV::kFalse;
  QV::WriteLog(L"SMMain", L"LocalInit", QV::ProductTitle + L" Started.", L"", 0, 0);
}

std::wstring EngineCommandLine(const std::wstring& appPath, const std::wstring& productTitle,
                               const std::wstring& argumentText) {
  // The path is quoted because it may contain spaces. The title is not, so its words arrive as
  // separate arguments, followed by the console's own arguments.
  return L"\"" + appPath + L"\\QVManager.EXE\" -start " + productTitle + L" " + argumentText;
}

void StartEngine() {
  // The program is named as well, so that no search can start another one.
  StartProcess(QV::AppPath + L"\\QVManager.EXE",
               EngineCommandLine(QV::AppPath, QV::ProductTitle, tk::Command()),
               SW_SHOWMINNOACTIVE);
}

// The switch has to be the whole argument text, in any case: -Setup matches, while -setup with
// another word after it does not.
bool IsSetupSwitch(const std::wstring& argumentText) {
  std::wstring text = QV::TrimBlanks(argumentText);
  if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
  return text == L"-SETUP";
}

// ---------------------------------------------------------------------------------------
// The main window and the login shortcut

std::wstring WebAddress(const std::wstring& host, std::int16_t port) {
  std::wstring address = L"http://" + host;
  if (port != 80) address += L":" + std::to_wstring(port);
  return address;
}

std::wstring CopyrightText() {
  return QV::FromAnsi(std::string(1, static_cast<char>(169))) +
         L" 1999 Tolvik. All rights reserved.";
}

void MainFormLoad() {
  using namespace FMain;
  Form.SetCaption(L"Quorvane 1.5");
  Form.SetTop((tk::ScreenHeight() - Form.Height()) / 2);
  Form.SetLeft((tk::ScreenWidth() - Form.Width()) / 2);
  Picture3.SetWidth(Form.Width());
  Picture4.SetWidth(Form.Width());
  Picture1.SetLeft((Form.Width() - Picture1.Width()) / 2);
  // Centres the picture in the space above the blue band, whose top is therefore the lower limit.
  Picture1.SetTop((Picture3.Top() - Picture1.Height()) / 2);
  lblCopyright.SetLeft((Form.Width() - lblCopyright.Width()) / 2);
  lblCopyright.SetCaption(CopyrightText());
  Label1.SetWidth(Form.Width());
  ServerURL.SetWidth(Form.Width());
  // A placeholder that LocalInit replaces with the address once the setup has been read.
  ServerURL.SetCaption(L"Please wait...");
}

// Replaces the shortcut, or just removes it when the address is empty. Shutdown uses the second
// form so that no login shortcut is left while the engine stops.
void WriteLoginShortcut(const std::wstring& url) {
  DeleteFileW(LoginShortcut.c_str());
  if (url.empty()) return;
  // No sharing: nobody reads a half-written shortcut.
  HANDLE file = CreateFileW(LoginShortcut.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string lines[] = {"[InternetShortcut]\r\n", QV::ToAnsi(L"URL=" + url + L"/") + "\r\n"};
  for (const std::string& line : lines) {
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
  CloseHandle(file);
}

std::wstring UrlOpenerEntry() {
  // Wine's url.dll has only a stub OpenURL; its FileProtocolHandler reads the shortcut.
  static const bool wine =
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine ? L"url.dll,FileProtocolHandler" : L"url.dll,OpenURL";
}

void OpenLogin() {
  // rundll32 passes everything after the entry point on as one string, so the path works unquoted
  // even with spaces in it.
  StartProcess(L"", L"rundll32.exe " + UrlOpenerEntry() + L" " + LoginShortcut, SW_SHOWMAXIMIZED);
}

// ---------------------------------------------------------------------------------------
// The setup dialog

void SetupFormLoad() {
  using namespace FSetup;
  tk::SetMousePointer(tk::vbHourglass);
  Form.SetTop((tk::ScreenHeight() - Form.Height()) / 2);
  Form.SetLeft((tk::ScreenWidth() - Form.Width()) / 2);
  Form.SetCaption(QV::ProductTitle + L" - Setup");
  QVWin::SetNumericStyle(MEBPort);
  QVWin::SetNumericStyle(MEBSMTPPort);
  // Reads the stored setup on every load, which discards whatever an earlier, cancelled dialog had
  // changed.
  QVSetup::LoadSetup(DialogSetup);
  FillSetupForm(DialogSetup);
  tk::SetMousePointer(tk::vbDefault);
}

// Each box's change rule runs inside the step that sets it: the HTTP port's rewrites the
// codebase (overwritten again below) and the password's shows the Verify pair (hidden again
// at the end).
void FillSetupForm(const QVSetup::SetupInfo& setup) {
  using namespace FSetup;
  MEBPort.SetText(std::to_wstring(setup.Port));
  MEBSMTPPort.SetText(std::to_wstring(setup.SmtpPort));
  TextServerName.SetText(setup.ServerName);
  TextSMTP.SetText(setup.SmtpServerName);
  TextPath.SetText(setup.AliasPath);
  TextEmail.SetText(setup.AdminEmail);
  TextBase.SetText(setup.JavaCodebase);
  TextRoot.SetPasswordChar(L'*');
  TextRoot.SetMaxLength(8);
  // The password goes into the box in plain form, behind the mask, because OK reads it from there
  // even when the user has not touched it.
  TextRoot.SetText(QV::UnscramblePassword(setup.RootPassword));
  TextVerify.SetPasswordChar(L'*');
  TextVerify.SetMaxLength(8);
  // Has to follow the password's SetText, whose change rule sets this flag; otherwise OK would
  // demand verification of an unedited password.
  QVSetup::PasswordEdited = QV::kFalse;
  Label2(3).SetVisible(false);
  TextVerify.SetVisible(false);
}

// Changes five fields of the dialog's record and refills every box from it. Mail server, email
// address and password therefore return to their loaded values, dropping unsaved typing. Nothing
// is stored until OK.
void SetupDefaults() {
  tk::SetMousePointer(tk::vbHourglass);
  std::wstring domain, host;
  QVSetup::GetTcpHostDomain(domain, host);
  // Host srv and domain example.com give srv.example.com.
  const std::wstring hostName = host + L"." + domain;
  DialogSetup.Port = 80;
  DialogSetup.SmtpPort = 25;
  DialogSetup.ServerName = hostName;
  DialogSetup.AliasPath = QV::AppPath;
  DialogSetup.JavaCodebase = QVSetup::MakeCodeBaseURL(hostName);
  FillSetupForm(DialogSetup);
  tk::SetMousePointer(tk::vbDefault);
}

void ShowPasswordVerify() {
  // From here on OK insists that the Verify box matches the password.
  QVSetup::PasswordEdited = QV::kTrue;
  FSetup::Label2(3).SetVisible(true);
  FSetup::TextVerify.SetVisible(true);
}

// Reads a leading number and ignores what follows, so half-typed text still has a value: 80abc
// gives 80, 1e3 gives 1000 and an empty text gives 0. The result is a double so that huge input
// compares as large instead of overflowing. The port change rules use this; OK uses the strict
// ToWhole16.
double PortValue(const std::wstring& text) {
  size_t i = text.find_first_not_of(L' ');
  if (i == std::wstring::npos) return 0;
  auto digit = [&](size_t at) { return at < text.size() && text[at] >= L'0' && text[at] <= L'9'; };
  std::string number;
  if (text[i] == L'+' || text[i] == L'-') number += static_cast<char>(text[i++]);
  size_t digits = 0;
  for (; digit(i); ++i, ++digits) number += static_cast<char>(text[i]);
  if (i < text.size() && text[i] == L'.') {
    number += '.';
    for (++i; digit(i); ++i, ++digits) number += static_cast<char>(text[i]);
  }
  // A lone sign or point is not a number.
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) exponent += static_cast<char>(text[j++]);
    // The exponent counts only if a digit follows, so 8e is read as 8.
    if (digit(j)) {
      for (; digit(j); ++j) exponent += static_cast<char>(text[j]);
      number += exponent;
    }
  }
  return std::strtod(number.c_str(), nullptr);  // beyond a double: infinity
}

// Accepts an optional sign and digits, nothing else: 80 and +80 pass, while 80x, a lone sign and
// an empty text fail. On failure the output keeps its previous value, which is why callers set
// their own fallback.
bool ToWhole16(const std::wstring& text, std::int16_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  if (i == text.size()) return false;
  long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
    v = v * 10 + (text[i] - L'0');
    // Stopping inside the loop keeps long input from overflowing. 32768 itself gets through here
    // because it is valid with a minus sign.
    if (v > 32768) return false;
  }
  if (negative) v = -v;
  // Tested after the sign is applied: -32768 passes and 32768 fails.
  if (v > 32767) return false;
  value = static_cast<std::int16_t>(v);
  return true;
}

std::wstring HostPart(const std::wstring& hostName) {
  // Without a colon, find returns npos and substr yields the whole name.
  return hostName.substr(0, hostName.find(L':'));
}

// A host name without a port agrees with anything. With one, srv:8080 agrees only with 8080.
bool HostPortAgrees(const std::wstring& hostName, std::int16_t port) {
  const auto colon = hostName.find(L':');
  if (colon == std::wstring::npos) return true;
  std::int16_t given = 0;
  // An unreadable port becomes 0, which cannot match because OK has already required a port of at
  // least 1.
  if (!ToWhole16(hostName.substr(colon + 1), given)) given = 0;
  return given == port;
}

// Walks a semicolon-separated list of host or host:port entries, where a missing or unreadable
// port means 25. With relay;srv:2525, host srv and SMTP port 2525 the second entry matches; with
// SMTP port 25 neither does.
bool NamesThisServer(const std::wstring& smarthosts, const std::wstring& host,
                     std::int16_t smtpPort) {
  size_t start = 0;
  for (;;) {
    const size_t end = smarthosts.find(L';', start);
    const std::wstring entry =
        smarthosts.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    const auto colon = entry.find(L':');
    std::int16_t port = 25;
    if (colon != std::wstring::npos && !ToWhole16(entry.substr(colon + 1), port)) port = 25;
    if (entry.substr(0, colon) == host && port == smtpPort) return true;
    if (end == std::wstring::npos) return false;
    start = end + 1;
  }
}

// Accepts codes 33 to 126, the printable ASCII characters without the space. An empty password
// passes, so the caller has to test for that first.
bool PasswordCodesValid(const std::wstring& password) {
  for (wchar_t c : password) {
    const std::int16_t code = QV::AnsiCode(c);
    if (code < 33 || code > 126) return false;
  }
  return true;
}

namespace {

// One check of OK: the warning, the box's reset (its change rule runs), then the focus.
void Refuse(tk::TextBox& box, const std::wstring& message, const std::wstring& reset,
            bool keepText = false) {
  QVSetup::ShowError(message);
  // The smarthost check keeps the text, so the user can correct one entry without retyping the
  // list.
  if (!keepText) box.SetText(reset);
  box.SetFocus();
}

}  // namespace

void SetupOK() {
  using namespace FSetup;
  using QV::TrimBlanks;
  tk::SetMousePointer(tk::vbHourglass);
  // Values are collected in a local record and the first failed check returns, so a refused dialog
  // leaves the stored setup as it was.
  QVSetup::SetupInfo record;  // every string empty, every number 0

  std::int16_t number = 0;
  // Unreadable input becomes 0 and so meets the same refusal as zero or a negative number.
  if (!ToWhole16(TrimBlanks(MEBPort.Text()), number)) number = 0;
  if (number < 1) return Refuse(MEBPort, L"A positive non-zero port number is required.", L"80");
  record.Port = number;

  if (!ToWhole16(TrimBlanks(MEBSMTPPort.Text()), number)) number = 0;
  if (number < 1)
    return Refuse(MEBSMTPPort, L"A positive non-zero port integer number is required.", L"25");
  record.SmtpPort = number;

  const std::wstring hostName = TrimBlanks(TextServerName.Text());
  if (hostName.empty()) return Refuse(TextServerName, L"Host Name is required.", L"");
  // Compares against the port accepted above, so the HTTP port has to be checked before the host
  // name.
  if (!HostPortAgrees(hostName, record.Port))
    return Refuse(TextServerName, L"Host Name is not consistent with the HTTP Port number.", L"");
  // The port is stored in its own field, and WebAddress adds it back when needed.
  record.ServerName = HostPart(hostName);

  const std::wstring smarthosts = TrimBlanks(TextSMTP.Text());
  if (smarthosts.empty()) return Refuse(TextSMTP, L"(SMTP) Mail Server is required.", L"");
  record.SmtpServerName = smarthosts;
  // A smarthost that is this server on its own SMTP port would hand mail back to itself.
  if (NamesThisServer(smarthosts, record.ServerName, record.SmtpPort))
    return Refuse(TextSMTP, L"(SMTP) Mail Server can not be same as the Host Name.", L"", true);

  record.AdminEmail = TrimBlanks(TextEmail.Text());
  if (record.AdminEmail.empty())
    return Refuse(TextEmail, L"A valid email address for the administrator is required.", L"");

  record.AliasPath = TrimBlanks(TextPath.Text());
  if (record.AliasPath.empty()) return Refuse(TextPath, L"Path Alias is required.", QV::AppPath);

  record.JavaCodebase = TrimBlanks(TextBase.Text());
  if (record.JavaCodebase.empty())
    return Refuse(TextBase, L"CodeBase URL is required.",
                  QVSetup::MakeCodeBaseURL(TextServerName.Text()));

  const std::wstring password = TrimBlanks(TextRoot.Text());
  if (password.empty()) return Refuse(TextRoot, L"Admin password is required.", L"");
  if (password.size() < 5 || password.size() > 8)
    return Refuse(TextRoot,
                  L"Admin password should be at least " + std::to_wstring(5) + L" characters long.",
                  L"");
  if (!PasswordCodesValid(password))
    return Refuse(TextRoot, L"Password can not contain space characters.", L"");
  record.RootPassword = password;

  // An unedited password came from the stored setup and needs no second entry; the Verify box is
  // hidden then.
  if (QVSetup::PasswordEdited) {
    const std::wstring verify = TrimBlanks(TextVerify.Text());
    if (verify.empty()) return Refuse(TextVerify, L"Password must be verified.", L"");
    if (verify != password)
      return Refuse(TextVerify, L"The password and verification do not match.", L"");
  }

  // Scrambled only now, because the length, character and verification checks need the plain text.
  record.RootPassword = QV::ScramblePassword(record.RootPassword);
  if (!QVSetup::SaveSetup(record)) {
    // Carrying on would have the administrator believe the engine runs with this setup.
    QVSetup::ShowError(L"The setup could not be saved.");
    CmdOk.SetFocus();
    return;
  }
  // The window and shortcut change only after a successful save, so they show what was stored.
  const std::wstring address = WebAddress(record.ServerName, record.Port);
  FMain::ServerURL.SetCaption(address);
  WriteLoginShortcut(address);
  tk::SetMousePointer(tk::vbDefault);
  // Kept last, because unloading the dialog in service mode ends the program.
  Form.Unload();
}

// ---------------------------------------------------------------------------------------
// The shutdown handshake

namespace {

// The termination marker, which the engine removes once it has stopped.
std::wstring MarkerPath() { return QV::AppPath + L"\\qvs.trm"; }

// The steps after a confirmed shutdown. When the marker cannot be written everything goes
// back as it was: the engine was never asked to stop, so waiting for it would end the
// console at the next tick while the engine runs on.
void RequestShutdown() {
  // Taken before the caption is overwritten, since this is the copy used to undo the steps below.
  const std::wstring address = FMain::ServerURL.Caption();
  tk::SetMousePointer(tk::vbHourglass);
  FMain::ServerURL.SetCaption(L"Shutting down, Please wait...");
  WriteLoginShortcut(L"");
  FMain::mnuFile.SetEnabled(false);
  FMain::mnuHelp.SetEnabled(false);
  if (!QV::AppendLine(MarkerPath(), QV::NowStamp())) {
    QVSetup::ShowError(L"Quorvane could not be asked to shut down.");
    FMain::ServerURL.SetCaption(address);
    WriteLoginShortcut(address);
    FMain::mnuFile.SetEnabled(true);
    FMain::mnuHelp.SetEnabled(true);
    FMain::TSetup.SetEnabled(false);
    return;
  }
  // The timer may start only once the marker exists; an earlier tick would find no file and take
  // the engine for stopped.
  FMain::TSetup.SetEnabled(true);
  ShutdownRequested = QV::kTrue;
}

}  // namespace

void FormQueryUnloadMain(std::int16_t& cancel, std::int16_t unloadMode) {
  // Refuses by default. Even a confirmed shutdown stays refused here; the window closes later,
  // when the timer asks again.
  cancel = 1;
  if (QV::ServiceInstalled) {
    // In service mode the console closes at once, without a question or a marker file.
    cancel = 0;
  } else if (ShutdownRequested) {
    if (EngineTerminated)
      cancel = 0;
    else
      QVWin::ShowShutdownWait();
  } else if (QVSetup::AskYesNo(L"Do you really want to shutdown Quorvane Server?")) {
    RequestShutdown();
  }
  if (cancel == 0) QV::WriteLog(L"SMMain", L"FormQueryUnloadMain", kExited, L"", 0, 0);
}

void CheckTerminated() {
  // While the marker exists the engine is still stopping, and the next tick looks again.
  if (QV::FileExists(MarkerPath())) return;
  // Has to precede the unload, which runs the close check above; with the flag still false that
  // check would show the wait message and refuse.
  EngineTerminated = QV::kTrue;
  FMain::Form.Unload();
}

}  // namespace SMMain
