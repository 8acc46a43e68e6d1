// Helpers shared by the toolkit's own sources; not part of its interface.
#pragma once

#include <windows.h>

#include <cmath>

#include "toolkit/App.h"
#include "toolkit/Form.h"

namespace tk {

constexpr const wchar_t* kPictureClass = L"tkPictureBox";
constexpr const wchar_t* kControlProp = L"tk.control";

inline HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

inline int PixelsX(float twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
inline int PixelsY(float twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }

// A declared colour as GDI takes it: system colours are looked up now.
inline COLORREF Resolve(COLORREF c) { return (c & 0x80000000u) ? GetSysColor(c & 0xFF) : c; }

// Whether the window and its parents up to the form have their own visible bit set, so
// that a form that is still hidden can already tell which controls will show.
inline bool ShownInForm(HWND hwnd) {
  for (HWND w = hwnd; w && (GetWindowLongW(w, GWL_STYLE) & WS_CHILD); w = GetParent(w))
    if (!(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE)) return false;
  return true;
}

// The control behind one of this process's windows, or null.
inline Control* ControlOf(HWND hwnd) {
  if (!hwnd) return nullptr;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != GetCurrentProcessId()) return nullptr;
  return static_cast<Control*>(GetPropW(hwnd, kControlProp));
}

}  // namespace tk
