// Program-wide services of the window toolkit: the screen-wide mouse pointer, modal message
// boxes, the program's name, folder and arguments, the screen, help, keystrokes and the end.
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

// The running executable's file name without extension, and its folder: FolderOf its path.
std::wstring ExeName();
std::wstring AppPath();
// The folder of a file's full path, as the system names folders: a root keeps its "\"
// ("C:\", "\\server\share\"), any other folder has none ("C:\Quorvane"). Empty when the
// path names no folder.
std::wstring FolderOf(const std::wstring& modulePath);
// The argument text: the command line without the program name (quoted or not) and the
// blanks that separate it; the rest is kept whole.
std::wstring ArgumentText(const std::wstring& commandLine);
std::wstring Command();  // ArgumentText(GetCommandLineW())
// True when another copy of this executable (same path, any letter case) is running. The
// first call decides; the answer holds for the rest of the run.
bool PrevInstance();

// The display: twips per pixel from its logical dots per inch, and its size in twips.
float TwipsPerPixelX();
float TwipsPerPixelY();
float ScreenWidth();
float ScreenHeight();

// The help file that F1 opens in every form; empty for none.
void SetHelpFile(const std::wstring& path);
std::wstring HelpFile();

// One press of F1 queued to the active window; returns at once.
void SendF1();
void Beep();

// Ends the program at once: every window goes with it and no unload event runs.
[[noreturn]] void End();

}  // namespace tk
