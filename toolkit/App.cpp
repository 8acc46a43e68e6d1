#include "toolkit/App.h"

#include <vector>

namespace tk {

namespace {
std::int16_t g_pointer = vbDefault;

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
  for (HWND w : disabled)
    if (w != owner) EnableWindow(w, FALSE);
  const int answer = MessageBoxW(owner, text.c_str(), title.c_str(), style);
  for (HWND w : disabled)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  return answer;
}

}  // namespace tk
