// Entry point of the console.
#include <windows.h>

#include "console/FMain.h"
#include "settings/QV.h"
#include "toolkit/App.h"
#include "toolkit/Form.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  QV::ExeName = tk::ExeName();
  QV::AppPath = tk::AppPath();
  QV::LogFile = QV::AppPath + L"\\" + QV::ExeName + L".log";
  QV::ProductTitle = std::wstring(QV::kProductName) + L" " + QV::kProductVersion;
  tk::SetHelpFile(QV::AppPath + L"\\QVServer.hlp");
  FMain::Form.Show();
  return tk::Run();
}
