// Stand-in for the help viewer. Wine's WinHelp looks for a window of class MS_WINHELP,
// starting "winhlp32.exe -x" (found first in the calling program's folder) when there is
// none, and sends it the request as WM_COPYDATA. This one appends "<command> <help file>"
// to winhlp32.log and ends.
#include <windows.h>

#include <string>

#include "Log.h"

namespace {

constexpr ULONG_PTR kWinHelpMagic = 0xA1DE505;

struct WinHelpRequest {
  WORD size;
  WORD command;
  LONG data;
  LONG reserved;
  WORD ofsFilename;
  WORD ofsData;
};

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (copy->dwData == kWinHelpMagic && copy->cbData >= sizeof(WinHelpRequest)) {
      const auto* request = static_cast<const WinHelpRequest*>(copy->lpData);
      const char* base = static_cast<const char*>(copy->lpData);
      const std::string file = request->ofsFilename ? std::string(base + request->ofsFilename) : "";
      standin::AppendLine(L"winhlp32.log", std::to_string(request->command) + " " + file);
    }
    PostQuitMessage(0);
    return TRUE;
  }
  if (msg == WM_TIMER) PostQuitMessage(0);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"MS_WINHELP";
  RegisterClassW(&wc);
  HWND window = CreateWindowW(L"MS_WINHELP", L"Help", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, instance, nullptr);
  SetTimer(window, 1, 60000, nullptr);  // never outlive a test that sent nothing
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DestroyWindow(window);
  return 0;
}
