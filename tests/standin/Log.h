// What the stand-ins share: where their logs go and how a line is appended.
#pragma once

#include <windows.h>

#include <string>

namespace standin {

// The folder named by QV_STANDIN_DIR (so that test runs side by side keep apart), else the
// stand-in's own folder.
inline std::wstring LogFolder() {
  wchar_t buffer[MAX_PATH] = L"";
  if (GetEnvironmentVariableW(L"QV_STANDIN_DIR", buffer, MAX_PATH) > 0) return buffer;
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path(buffer);
  return path.substr(0, path.find_last_of(L'\\'));
}

inline std::string Ansi(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                      nullptr);
  return out;
}

// One write per line; a file held by another stand-in at that moment is tried again.
inline void AppendTo(const std::wstring& path, const std::string& line) {
  const std::string bytes = line + "\r\n";
  for (int attempt = 0; attempt < 200; ++attempt) {
    HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
      CloseHandle(f);
      return;
    }
    Sleep(10);
  }
}

// A line of the named log in the stand-ins' log folder.
inline void AppendLine(const std::wstring& name, const std::string& line) {
  AppendTo(LogFolder() + L"\\" + name, line);
}

}  // namespace standin
