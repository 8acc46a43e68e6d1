// Program-wide services of the window toolkit: the screen-wide mouse pointer and modal
// message boxes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace tk {

// Screen-wide mouse pointer over every window of the program.
constexpr std::int16_t vbDefault = 0;
constexpr std::int16_t vbHourglass = 11;
void SetMousePointer(std::int16_t pointer);
std::int16_t MousePointer();
// The cursor that the program's windows show for the present pointer setting, or null when
// each window shows its own.
HCURSOR PointerCursor();

// A modal message box over the whole program: every enabled top-level window of the thread
// is disabled while it is up. Returns what MessageBoxW returns.
int MsgBox(const std::wstring& text, UINT style, const std::wstring& title);

}  // namespace tk
