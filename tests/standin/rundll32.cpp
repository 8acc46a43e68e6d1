// Stand-in for rundll32.exe, found before the system's because it lies in the starting
// program's own folder. Appends the show state it was started with to rundll32.show, then
// its command line, exactly as given, to rundll32.log.
#include <windows.h>

#include <string>

#include "Log.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
  standin::AppendLine(L"rundll32.show", std::to_string(show));
  standin::AppendLine(L"rundll32.log", standin::Ansi(GetCommandLineW()));
  return 0;
}
