// Shows the main window, the About box, the setup dialog as loaded and with its Verify pair
// shown, and waits at each for scripts/screenshots.sh:
// it writes "<name>.ready" (the window's screen rectangle) into the folder given as its
// argument and goes on once "<name>.done" appears there.
#include <windows.h>

#include <string>

#include "console/FAbout.h"
#include "console/FMain.h"
#include "console/FSetup.h"
#include "settings/QV.h"
#include "toolkit/App.h"
#include "toolkit/Form.h"

namespace {

void Pump(DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  while (static_cast<LONG>(until - GetTickCount()) > 0) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) tk::ProcessMessage(msg);
    Sleep(10);
  }
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Hold(const std::wstring& folder, const std::wstring& name, HWND window) {
  Pump(1500);
  RECT r{};
  GetWindowRect(window, &r);
  const std::string text = std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                           std::to_string(r.right - r.left) + " " +
                           std::to_string(r.bottom - r.top) + "\n";
  HANDLE f = CreateFileW((folder + L"\\" + name + L".ready").c_str(), GENERIC_WRITE, 0, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
  for (int i = 0; i < 600 && !Exists(folder + L"\\" + name + L".done"); ++i) Pump(100);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring folder = tk::Command();
  QV::AppPath = tk::AppPath();
  QV::ExeName = tk::ExeName();
  QV::ProductTitle = std::wstring(QV::kProductName) + L" " + QV::kProductVersion;
  FMain::Form.Show();
  FMain::ServerURL.SetCaption(L"http://mail.tolvik.example:8080");
  Hold(folder, L"main", FMain::Form.hwnd());
  FAbout::Form.Show();
  Hold(folder, L"about", FAbout::Form.hwnd());
  FAbout::Form.Unload();
  FSetup::Form.Show();
  Hold(folder, L"setup", FSetup::Form.hwnd());
  FSetup::TextRoot.SetText(L"secret1");
  FSetup::TextVerify.SetText(L"secret");
  FSetup::TextVerify.SetFocus();
  Hold(folder, L"setup-verify", FSetup::Form.hwnd());
  return 0;
}
