// Helpers of the window tests: the message loop, real keyboard and mouse input, the
// stand-ins' logs, and a scratch program folder.
#pragma once

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/SMMain.h"
#include "settings/QV.h"
#include "toolkit/App.h"
#include "toolkit/Form.h"
#include "support/Files.h"

namespace wt {

// Runs the program's own message loop until cond() holds or the time is up.
template <class Cond>
bool PumpUntil(Cond cond, DWORD timeoutMs = 5000) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) tk::ProcessMessage(msg);
    if (cond()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

inline void Pump(DWORD ms = 100) {
  PumpUntil([] { return false; }, ms);
}

// Twips per pixel of the display, read independently of the toolkit.
inline float Tpp() {
  HDC dc = GetDC(nullptr);
  const float tpp = 1440.0f / GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(nullptr, dc);
  return tpp;
}

inline int Px(float twips) { return static_cast<int>(std::lround(twips / Tpp())); }

inline LOGFONTW FontOf(HWND hwnd) {
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf;
}

// The font height in pixels that a size in points asks for.
inline LONG PixelHeight(float points) { return -std::lround(points * 20.0f / Tpp()); }

// Pixels (as RGB values, row by row) of a w x h drawing made by draw(memoryDc).
template <class Draw>
std::vector<COLORREF> DrawnPixels(int w, int h, Draw draw) {
  std::vector<COLORREF> pixels;
  if (w <= 0 || h <= 0) return pixels;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, dib);
  draw(memory, screen);
  GdiFlush();
  for (int i = 0; i < w * h; ++i) {
    const DWORD p = static_cast<const DWORD*>(bits)[i];
    pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
  }
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The screen's pixels under a rectangle of a window's client area, row by row.
inline std::vector<COLORREF> Capture(HWND hwnd, RECT r) {
  POINT origin{r.left, r.top};
  ClientToScreen(hwnd, &origin);
  return DrawnPixels(r.right - r.left, r.bottom - r.top, [&](HDC memory, HDC screen) {
    BitBlt(memory, 0, 0, r.right - r.left, r.bottom - r.top, screen, origin.x, origin.y, SRCCOPY);
  });
}

// Real keyboard input: each entry is a virtual key and whether it goes down.
inline void Keys(std::initializer_list<std::pair<WORD, bool>> strokes) {
  std::vector<INPUT> in;
  for (const auto& s : strokes) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = s.first;
    i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(s.first, MAPVK_VK_TO_VSC));
    i.ki.dwFlags = s.second ? 0 : KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

inline void Tap(WORD vk) { Keys({{vk, true}, {vk, false}}); }
inline void Chord(WORD modifier, WORD vk) {
  Keys({{modifier, true}, {vk, true}, {vk, false}, {modifier, false}});
}
// A menu through the keyboard: Alt and the menu's access key, then the item's.
inline void MenuKeys(WORD menuKey, WORD itemKey) {
  Chord(VK_MENU, menuKey);
  Tap(itemKey);
}

inline void MouseTo(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  INPUT i{};
  i.type = INPUT_MOUSE;
  i.mi.dx = screen.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  i.mi.dy = screen.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  i.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &i, sizeof(INPUT));
}

inline void Clicks(POINT screen, int count) {
  MouseTo(screen);
  std::vector<INPUT> in;
  for (int n = 0; n < count; ++n)
    for (DWORD flag : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
      INPUT i{};
      i.type = INPUT_MOUSE;
      i.mi.dwFlags = flag;
      in.push_back(i);
    }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

// The centre of a window on the screen.
inline POINT CentreOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A window's rectangle in its parent's client coordinates.
inline RECT RectInParent(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

using testsupport::ReadBytes;
using testsupport::WriteBytes;

inline std::vector<std::string> ReadLines(const std::wstring& path) {
  return testsupport::CompleteLines(path);
}

inline bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}


// The program folder of these tests: a scratch folder in the run's own temp folder, where
// the stand-ins write their logs too. Program-wide values point there.
inline const std::wstring& ProgramFolder() {
  static const std::wstring folder = [] {
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    std::wstring f = std::wstring(temp) + L"qvwin" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(f.c_str(), nullptr);
    SetEnvironmentVariableW(L"QV_STANDIN_DIR", f.c_str());
    QV::AppPath = f;
    QV::ExeName = L"QVServer";
    QV::LogFile = f + L"\\QVServer.log";
    QV::ProductTitle = L"Quorvane 1.5";
    SMMain::LoginShortcut = f + L"\\QVLogin.URL";
    tk::SetHelpFile(f + L"\\QVServer.hlp");
    return f;
  }();
  return folder;
}

inline std::wstring InFolder(const std::wstring& name) { return ProgramFolder() + L"\\" + name; }

// The window in front once pending messages are handled.
inline HWND Foreground() {
  Pump(50);
  return GetForegroundWindow();
}

}  // namespace wt
