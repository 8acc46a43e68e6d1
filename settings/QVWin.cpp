#include "settings/QVWin.h"

#include <vector>

#include "toolkit/App.h"

namespace QVWin {

Bool16 RegOpen(HKEY& key, HKEY hive, const std::wstring& keyPath, REGSAM access) {
  if (keyPath.empty()) return QV::kFalse;  // never the hive itself
  const std::string path = QV::ToAnsi(keyPath);
  return QV::ToBool16(RegOpenKeyExA(hive, path.c_str(), 0, access, &key) == ERROR_SUCCESS);
}

Bool16 RegQueryString(HKEY key, const std::wstring& valueName, std::wstring& text) {
  if (key == nullptr || valueName.empty()) return QV::kFalse;
  text.clear();
  const std::string name = QV::ToAnsi(valueName);

  // Ask the size first, with a real buffer of no bytes, so that the system answers
  // ERROR_MORE_DATA with the size rather than merely the size.
  BYTE none[1] = {0};
  DWORD type = 0;
  DWORD size = 0;
  LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, none, &size);
  if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return QV::kFalse;
  const DWORD reported = size;  // 0 when the value holds no data

  std::vector<BYTE> data(reported + 1, 0);  // one spare byte, never handed to the system
  rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return QV::kFalse;

  // The text ends at the first NUL within the reported size; data stored without its
  // NUL is taken whole.
  const char* bytes = reinterpret_cast<const char*>(data.data());
  DWORD length = 0;
  while (length < reported && bytes[length] != '\0') ++length;
  text = QV::FromAnsi(std::string(bytes, length));
  return QV::kTrue;
}

Bool16 RegSetString(HKEY key, const std::wstring& valueName, const std::wstring& text) {
  if (key == nullptr || valueName.empty()) return QV::kFalse;
  const std::string name = QV::ToAnsi(valueName);
  const std::string data = QV::ToAnsi(text);
  return QV::ToBool16(RegSetValueExA(key, name.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(data.c_str()),
                                     static_cast<DWORD>(data.size() + 1)) == ERROR_SUCCESS);
}

Bool16 RegClose(HKEY key) {
  if (key == nullptr) return QV::kFalse;
  return QV::ToBool16(RegCloseKey(key) == ERROR_SUCCESS);
}

Bool16 RegGetString(HKEY hive, const std::wstring& keyPath, const std::wstring& valueName,
                    std::wstring& text) {
  if (valueName.empty() || keyPath.empty()) return QV::kFalse;
  HKEY key = nullptr;
  if (!RegOpen(key, hive, keyPath)) return QV::kFalse;
  const Bool16 result = RegQueryString(key, valueName, text);
  RegClose(key);
  return result;
}

std::wstring GetSetupValue(const std::wstring& appName, const std::wstring& section,
                           const std::wstring& valueName, const std::wstring& defaultText) {
  std::wstring result = defaultText;
  HKEY key = nullptr;
  if (!RegOpen(key, HKEY_USERS, std::wstring(kProductTree) + L"\\" + section)) return result;
  std::wstring text;
  if (RegQueryString(key, valueName, text)) result = text;
  RegClose(key);
  return result;
}

void ShowShutdownWait() {
  constexpr UINT kStyle = MB_OK | MB_ICONINFORMATION;
  static_assert(kStyle == 64, "wait box style");
  tk::SetMousePointer(tk::vbDefault);
  tk::MsgBox(L"Please wait while Quorvane shuts down.", kStyle, L"Quorvane");
}

void KeyToLower(std::int16_t& keyAscii) {
  if (keyAscii >= 65 && keyAscii <= 90) keyAscii |= 0x20;
}

void KeyNoSpace(std::int16_t& keyAscii) {
  if (keyAscii == 32) keyAscii = 0;
}

}  // namespace QVWin
