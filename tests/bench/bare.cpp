// A bare Win32 window of the console's main-window size and frame: caption, system menu,
// minimize box, a menu bar with two menus, a client area of 4575 x 5025 twips, centred.
// The start-up benchmark (scripts/bench.sh) compares the console with it.
#include <windows.h>

namespace {

// Builds a menu and a fixed-size window, shows it and pumps messages until it is destroyed. The
// menu items do nothing, as their commands fall through to DefWindowProcW. WM_DESTROY posts the
// quit message that ends the loop in WinMain.
LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A twip is 1/1440 inch: at 96 dpi, 4575 becomes 305 pixels and 5025 becomes 335.
int Pixels(int twips, int dpi) { return MulDiv(twips, dpi, 1440); }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = L"QVBare";
  RegisterClassW(&wc);

  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 1, L"&Setup\tCtrl+S");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, 2, L"E&xit\tCtrl+Q");
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, 3, L"&Contents");
  AppendMenuW(help, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(help, MF_STRING, 4, L"&About");
  // The popups now belong to bar, and bar later to the window, so destroying the window frees all
  // three.
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");

  HDC screen = GetDC(nullptr);
  const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
  const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT r{0, 0, Pixels(4575, dpiX), Pixels(5025, dpiY)};
  // Grows the client rectangle by frame, caption and one menu row (TRUE). Left and top turn
  // negative, hence the differences below.
  AdjustWindowRectEx(&r, style, TRUE, 0);
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // The benchmark finds this window by its exact title, "Bare".
  HWND hwnd = CreateWindowExW(0, L"QVBare", L"Bare", style,
                              (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                              (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, nullptr, bar,
                              instance, nullptr);
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  MSG msg;
  // Above 0 ends the loop on both WM_QUIT (0) and an error (-1).
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
