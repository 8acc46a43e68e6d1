/*
 * Keeps the program-wide pointer setting and help file path and wraps the Win32 calls that concern
 * the whole program rather than one window. The path of the running executable is the source for
 * the program's name, its folder and the mutex that detects an earlier copy. The display scale is
 * measured on first use and kept, and the screen size in twips is worked out from it. The pointer
 * setting is stored before any cursor is chosen, since the choice reads it back.
 */
#include "toolkit/App.h"

#include <cwchar>
#include <vector>

namespace tk {

namespace {
std::int16_t g_pointer = vbDefault;
std::wstring g_helpFile;

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    // A result equal to the buffer size means the path was cut off, so the buffer doubles and the
    // call repeats. A failed call returns 0 and gives an empty path.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

bool IsSeparator(wchar_t c) { return c == L' ' || c == L'\t'; }

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

bool IsDrive(const std::wstring& name) {
  return name.size() == 2 && name[1] == L':' &&
         ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z'));
}

// "server\share": two names and nothing more.
bool IsShare(const std::wstring& name) {
  const auto slash = name.find(L'\\');
  // "\share" fails because nothing precedes the slash, "server\" because nothing follows it, and
  // "server\share\dir" because of its second slash.
  return slash != 0 && slash != std::wstring::npos && slash + 1 < name.size() &&
         name.find(L'\\', slash + 1) == std::wstring::npos;
}

// Whether a folder named without its trailing "\" is a root: a drive ("C:"), a share
// ("\\server\share"), either in the long form ("\\?\C:", "\\?\UNC\server\share"),
// or the current drive's root (the empty name before a leading "\").
bool IsRoot(const std::wstring& folder) {
  // Tested before the shorter "\\?\" prefix, which this form also matches; otherwise
  // "UNC\server\share" would be judged as a drive name and rejected.
  if (StartsWith(folder, L"\\\\?\\UNC\\")) return IsShare(folder.substr(8));
  if (StartsWith(folder, L"\\\\?\\") || StartsWith(folder, L"\\\\.\\"))
    return IsDrive(folder.substr(4));
  if (StartsWith(folder, L"\\\\")) return IsShare(folder.substr(2));
  return folder.empty() || IsDrive(folder);
}

float LogicalDpi(int axis) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, axis);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<float>(dpi) : 96.0f;
}

BOOL CALLBACK CollectEnabled(HWND hwnd, LPARAM list) {
  if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
  return TRUE;
}
}  // namespace

void SetMousePointer(std::int16_t pointer) {
  g_pointer = pointer;
  if (HCURSOR cursor = PointerCursor()) {
    SetCursor(cursor);
  } else {
    // Let the window under the mouse choose its own cursor again.
    POINT at;
    if (GetCursorPos(&at)) SetCursorPos(at.x, at.y);
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));  // IDC_ARROW
  }
}

std::int16_t MousePointer() { return g_pointer; }

HCURSOR PointerCursor() {
  switch (g_pointer) {
    case vbHourglass:
      return LoadCursorW(nullptr, MAKEINTRESOURCEW(32514));  // IDC_WAIT
    default:
      return nullptr;
  }
}

int MsgBox(const std::wstring& text, UINT style, const std::wstring& title) {
  HWND owner = GetActiveWindow();
  std::vector<HWND> disabled;
  EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&disabled));
  // MessageBoxW disables its owner itself, so the loop leaves that window out. With no active
  // window the owner is null and every collected window is disabled here.
  for (HWND w : disabled)
    if (w != owner) EnableWindow(w, FALSE);
  const int answer = MessageBoxW(owner, text.c_str(), title.c_str(), style);
  // Windows that were already disabled are not in the list and stay so. The box runs a message
  // loop, so a listed window may have been destroyed meanwhile.
  for (HWND w : disabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  return answer;
}

std::wstring ExeName() {
  const std::wstring path = ModulePath();
  // Without a backslash the search gives npos, and adding 1 wraps to 0, which keeps the whole
  // path.
  std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
  const auto dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return name;
}

std::wstring AppPath() { return FolderOf(ModulePath()); }

std::wstring FolderOf(const std::wstring& modulePath) {
  const auto slash = modulePath.find_last_of(L'\\');
  if (slash == std::wstring::npos) return {};
  std::wstring folder = modulePath.substr(0, slash);
  // "C:\a.exe" is cut to "C:", a root, and becomes "C:\"; "C:\Apps\a.exe" stays "C:\Apps".
  if (IsRoot(folder)) folder += L'\\';
  return folder;
}

std::wstring ArgumentText(const std::wstring& commandLine) {
  std::size_t at = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') {
    const auto close = commandLine.find(L'"', 1);
    if (close == std::wstring::npos) return {};
    at = close + 1;
  } else {
    while (at < commandLine.size() && !IsSeparator(commandLine[at])) ++at;
  }
  while (at < commandLine.size() && IsSeparator(commandLine[at])) ++at;
  // When nothing follows the program name, the index equals the length and the result is empty.
  return commandLine.substr(at);
}

std::wstring Command() { return ArgumentText(GetCommandLineW()); }

bool PrevInstance() {
  static const bool running = [] {
    // A mutex name may not hold "\", so the path's separators become "/".
    std::wstring name = ModulePath();
    CharLowerBuffW(&name[0], static_cast<DWORD>(name.size()));
    for (wchar_t& c : name)
      if (c == L'\\') c = L'/';
    // Held until the process ends, so that later copies see it.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"tk.instance:" + name).c_str());
    // CreateMutexW also succeeds when the mutex exists; only the last error tells the two cases
    // apart.
    return mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
  }();
  return running;
}

float TwipsPerPixelX() {
  // 96 dots per inch give 15 twips per pixel, 144 give 10.
  static const float tpp = 1440.0f / LogicalDpi(LOGPIXELSX);
  return tpp;
}

float TwipsPerPixelY() {
  static const float tpp = 1440.0f / LogicalDpi(LOGPIXELSY);
  return tpp;
}

float ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN) * TwipsPerPixelX(); }
float ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN) * TwipsPerPixelY(); }

void SetHelpFile(const std::wstring& path) { g_helpFile = path; }
std::wstring HelpFile() { return g_helpFile; }

void SendF1() {
  INPUT keys[2] = {};
  keys[0].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = VK_F1;
  keys[0].ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_F1, MAPVK_VK_TO_VSC));
  keys[1] = keys[0];
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
}

void Beep() { MessageBeep(MB_OK); }

void End() { ExitProcess(0); }

}  // namespace tk
