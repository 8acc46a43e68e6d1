#include "console/SMMain.h"

#include <windows.h>

#include <vector>

#include "console/FMain.h"
#include "settings/QV.h"
#include "toolkit/App.h"

namespace SMMain {

std::wstring LoginShortcut;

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
  Picture1.SetTop((Picture3.Top() - Picture1.Height()) / 2);
  lblCopyright.SetLeft((Form.Width() - lblCopyright.Width()) / 2);
  lblCopyright.SetCaption(CopyrightText());
  Label1.SetWidth(Form.Width());
  ServerURL.SetWidth(Form.Width());
  ServerURL.SetCaption(L"Please wait...");
}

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
  const std::wstring line = L"rundll32.exe " + UrlOpenerEntry() + L" " + LoginShortcut;
  std::vector<wchar_t> commandLine(line.begin(), line.end());
  commandLine.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMAXIMIZED;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

}  // namespace SMMain
