#include "settings/QV.h"

#include <windows.h>

#include "settings/QVSetup.h"

namespace QV {

std::wstring AppPath;
std::wstring ExeName;
std::wstring LogFile;
std::wstring ProductTitle;
Bool16 ServiceInstalled = kFalse;

std::string ToAnsi(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n,
                        nullptr, nullptr);
  return out;
}

std::wstring FromAnsi(const std::string& text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n > 0 ? n : 0, L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

std::wstring TrimBlanks(const std::wstring& text) {
  const auto first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  const auto last = text.find_last_not_of(L' ');
  return text.substr(first, last - first + 1);
}

std::wstring NowStamp() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t date[128] = L"";
  wchar_t time[128] = L"";
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 128);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, 128);
  return std::wstring(date) + L" " + time;
}

void AppendLine(const std::wstring& path, const std::wstring& text) {
  if (path.empty()) return;
  const std::string bytes = ToAnsi(text) + "\r\n";
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::wstring LogText(const std::wstring& exeName, const std::wstring& module,
                     const std::wstring& procedure, const std::wstring& message,
                     const std::wstring& detail, std::int32_t number, std::int16_t code) {
  return L"[" + exeName + L"] [" + module + L"] [" + procedure + L"] [" + std::to_wstring(code) +
         L"]: <" + std::to_wstring(number) + L"> <" + detail + L"> (" + message + L")";
}

void WriteLog(const std::wstring& module, const std::wstring& procedure,
              const std::wstring& message, const std::wstring& detail, std::int32_t number,
              std::int16_t code) {
  const std::wstring text = LogText(ExeName, module, procedure, message, detail, number, code);
  AppendLine(LogFile, NowStamp() + L": " + text);
}

Bool16 FileExists(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty()) return kFalse;
  return ToBool16(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0);
}

void InitPaths() { ServiceInstalled = QVSetup::IsServiceInstalled(); }

}  // namespace QV
