// Registry procedures (the only code that calls the registry), the shutdown wait box, the
// key filters and the digits-only edit style.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "settings/QV.h"

namespace QVWin {

using QV::Bool16;

// Opens an existing key; never creates one. Keys that are only read use KEY_READ; the
// setup save asks for KEY_ALL_ACCESS.
Bool16 RegOpen(HKEY& key, HKEY hive, const std::wstring& keyPath, REGSAM access = KEY_READ);
Bool16 RegQueryString(HKEY key, const std::wstring& valueName, std::wstring& text);
Bool16 RegSetString(HKEY key, const std::wstring& valueName, const std::wstring& text);
Bool16 RegClose(HKEY key);
Bool16 RegGetString(HKEY hive, const std::wstring& keyPath, const std::wstring& valueName,
                    std::wstring& text);
// One value of a section of the product tree (HKEY_USERS\.Default\Software\Tolvik\Quorvane).
std::wstring GetSetupValue(const std::wstring& appName, const std::wstring& section,
                           const std::wstring& valueName, const std::wstring& defaultText);

constexpr const wchar_t* kProductTree = L".Default\\Software\\Tolvik\\Quorvane";

void ShowShutdownWait();

void KeyToLower(std::int16_t& keyAscii);
void KeyNoSpace(std::int16_t& keyAscii);

// Adds ES_NUMBER to the style of whatever control is passed (anything with hwnd()).
template <class Control>
void SetNumericStyle(Control& control) {
  const LONG style = GetWindowLongA(control.hwnd(), GWL_STYLE);
  SetWindowLongA(control.hwnd(), GWL_STYLE, style | ES_NUMBER);
}

}  // namespace QVWin
