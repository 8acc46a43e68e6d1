// Stand-in for the engine QVManager.EXE, started by the console from the program folder.
//
// Beside itself (in its own folder, whatever QV_STANDIN_DIR says) it appends:
//   QVManager.cmdline  its command line exactly as given (GetCommandLineW in the ANSI code
//                      page), one line ended by CR LF;
//   QVManager.show     the show state it was started with (STARTUPINFO wShowWindow, -1 when
//                      none was given), one line.
// Then it watches for the termination marker qvs.trm in its folder. A marker that appears, or
// one that was there at its start and has since grown (a line appended), is a request to stop:
// QV_ENGINE_STOP_MS milliseconds later (default 3000; "never" keeps the marker for good) it
// deletes the marker, trying again while another process holds it open, and ends. It ends by
// itself after 10 minutes in any case, so that it never outlives a test run.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "Log.h"

namespace {

constexpr DWORD kLifetimeMs = 10 * 60 * 1000;
constexpr DWORD kPollMs = 20;
constexpr DWORD kNever = INFINITE;

std::wstring OwnFolder() {
  wchar_t buffer[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path(buffer);
  return path.substr(0, path.find_last_of(L'\\'));
}

DWORD StopDelay() {
  char value[32] = "";
  const DWORD n = GetEnvironmentVariableA("QV_ENGINE_STOP_MS", value, sizeof value);
  if (n == 0 || n >= sizeof value) return 3000;
  if (std::string(value) == "never") return kNever;
  return static_cast<DWORD>(std::strtoul(value, nullptr, 10));
}

// Size of the marker, or -1 when there is none.
LONGLONG MarkerSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const DWORD born = GetTickCount();
  const std::wstring folder = OwnFolder();
  standin::AppendTo(folder + L"\\QVManager.cmdline", standin::Ansi(GetCommandLineW()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
  standin::AppendTo(folder + L"\\QVManager.show", std::to_string(show));

  const std::wstring marker = folder + L"\\qvs.trm";
  const DWORD delay = StopDelay();
  LONGLONG baseline = MarkerSize(marker);
  bool asked = false;
  DWORD askedAt = 0;
  while (GetTickCount() - born < kLifetimeMs) {
    const LONGLONG size = MarkerSize(marker);
    if (!asked) {
      if (size < 0) {
        baseline = -1;
      } else if (size != baseline) {
        asked = true;
        askedAt = GetTickCount();
      }
    } else if (delay != kNever && GetTickCount() - askedAt >= delay) {
      if (DeleteFileW(marker.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) return 0;
    }
    Sleep(kPollMs);
  }
  return 0;
}
