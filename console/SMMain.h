// The console's start-up and the procedures that its windows share: the main window's
// layout, the web address and the login shortcut with the browser launch, the setup
// dialog's fill, rules and save, and the shutdown handshake with the engine.
#pragma once

#include <cstdint>
#include <string>

#include "settings/QV.h"
#include "settings/QVSetup.h"

namespace SMMain {

using QV::Bool16;

// ---- start-up

// The program's start: a second copy ends here; otherwise the windows come up and, unless
// the server runs as a service, the engine is started.
void Main();
void LocalInit();

// The setup as read at start-up.
extern QVSetup::SetupInfo StartupSetup;

// The engine's command line: its quoted full path, "-start", the product title and the
// console's own argument text exactly as received.
std::wstring EngineCommandLine(const std::wstring& appPath, const std::wstring& productTitle,
                               const std::wstring& argumentText);
// Starts the engine minimized without activation; keeps no handle, ignores failures.
void StartEngine();
// The service-mode switch: blanks trimmed at both ends, upper-cased, "-SETUP" exactly.
bool IsSetupSwitch(const std::wstring& argumentText);

// ---- the setup dialog

// The dialog's own record: read at every load of the dialog, changed in part by Defaults.
extern QVSetup::SetupInfo DialogSetup;

void SetupFormLoad();
void FillSetupForm(const QVSetup::SetupInfo& setup);
void SetupDefaults();
void ShowPasswordVerify();
void SetupOK();

// Numeric value of a port box's text: after leading blanks, the longest decimal number the
// text begins with (sign, fraction and exponent included), as a double; 0 when there is none.
double PortValue(const std::wstring& text);

// The whole-number conversion of OK: an optionally signed decimal number within 16 bits;
// false for anything else.
bool ToWhole16(const std::wstring& text, std::int16_t& value);
// The text before the first ":" (the whole text without one), and whether the port after it,
// converted (a failure counting as 0), equals port.
std::wstring HostPart(const std::wstring& hostName);
bool HostPortAgrees(const std::wstring& hostName, std::int16_t port);
// Whether an entry of the ";"-separated smarthost list names host on smtpPort (an entry
// without a port, or with one that does not convert, is on port 25).
bool NamesThisServer(const std::wstring& smarthosts, const std::wstring& host,
                     std::int16_t smtpPort);
// Every character's code in the ANSI code page within 33 to 126.
bool PasswordCodesValid(const std::wstring& password);

// ---- the shutdown handshake

extern Bool16 ShutdownRequested;
extern Bool16 EngineTerminated;

void FormQueryUnloadMain(std::int16_t& cancel, std::int16_t unloadMode);
void CheckTerminated();

// Full path of the Internet shortcut QVLogin.URL in the program folder; empty until
// start-up sets it.
extern std::wstring LoginShortcut;

// "http://" and the host, then ":" and the port unless the port is 80.
std::wstring WebAddress(const std::wstring& host, std::int16_t port);

// The copyright sign (code 169 of the ANSI code page), a blank and the copyright line;
// the main window and the About box show the same text.
std::wstring CopyrightText();

// Lays out the main window as it loads.
void MainFormLoad();

// Deletes the shortcut and, unless url is "", writes it anew with that address. Every
// failure is ignored.
void WriteLoginShortcut(const std::wstring& url);

// Starts the system's URL opener on the shortcut, maximized with focus; neither waits nor
// reports.
void OpenLogin();

// The rundll32 entry that opens an Internet shortcut in the default browser.
std::wstring UrlOpenerEntry();

}  // namespace SMMain
