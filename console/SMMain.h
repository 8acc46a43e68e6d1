// The console's start-up and the procedures that its windows share: the main window's
// layout, the web address, and the login shortcut with the browser launch.
#pragma once

#include <cstdint>
#include <string>

namespace SMMain {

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
