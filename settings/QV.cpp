/*
 * Converts text between UTF-16 and the ANSI code page, appends stamped log lines, and turns
 * passwords into their stored form and back. WriteLog builds its text with LogText, puts NowStamp
 * in front and hands the line to AppendLine. ScramblePassword and UnscramblePassword share
 * AnsiCode, ExchangePairs and AnsiChar and undo each other, so a change to one must be matched in
 * the other. The text globals start empty and must be filled before WriteLog can name the program
 * or find its file.
 */
#include "settings/QV.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "settings/QVSetup.h"

namespace QV {

std::wstring AppPath;
std::wstring ExeName;
std::wstring LogFile;
std::wstring ProductTitle;
Bool16 ServiceInstalled = kFalse;

std::string ToAnsi(const std::wstring& text) {
  if (text.empty()) return {};
  // Sized with no buffer first, then filled. The length is passed explicitly, so n counts no
  // closing NUL; a failed sizing call gives 0 and an empty result.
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
  // Both buffers begin empty, so a format call that fails leaves its part blank.
  wchar_t date[128] = L"";
  wchar_t time[128] = L"";
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 128);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, 128);
  return std::wstring(date) + L" " + time;
}

bool AppendLine(const std::wstring& path, const std::wstring& text) {
  if (path.empty()) return false;
  const std::string bytes = ToAnsi(text) + "\r\n";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Appending is not atomic everywhere (under Wine two writers at once overwrite each
  // other's lines), so writers take turns on a byte far beyond any real end of file.
  OVERLAPPED turn = {};
  turn.Offset = 0xFFFFFFFE;
  turn.OffsetHigh = 0x7FFFFFFF;
  // Waits until the byte is free. The end is sought only after this, since another writer could
  // move it in between; if locking fails, the line is written all the same.
  const BOOL locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn);
  LARGE_INTEGER end = {};
  DWORD written = 0;
  const bool whole = SetFilePointerEx(file, end, nullptr, FILE_END) &&
                     WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                               nullptr) &&
                     written == bytes.size();
  if (locked) UnlockFileEx(file, 0, 1, 0, &turn);
  // CloseHandle stands first, so a failed write cannot short-circuit past it and leave the handle
  // open.
  return CloseHandle(file) && whole;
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
  // While LogFile is empty, AppendLine refuses the path and the line is dropped silently.
  AppendLine(LogFile, NowStamp() + L": " + text);
}

Bool16 FileExists(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (path.empty()) return kFalse;
  // Only attributes are asked for, so a folder counts as existing too.
  return ToBool16(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0);
}

void InitPaths() { ServiceInstalled = QVSetup::IsServiceInstalled(); }

// Code of one character in the ANSI code page (a double-byte character gives lead * 256 +
// trail, as a 16-bit value).
std::int16_t AnsiCode(wchar_t c) {
  char bytes[4] = {0, 0, 0, 0};
  const int n = WideCharToMultiByte(CP_ACP, 0, &c, 1, bytes, 4, nullptr, nullptr);
  if (n == 1) return static_cast<unsigned char>(bytes[0]);
  // A lead byte of 128 or more makes the result negative: 0x81 and 0x40 give 33088, held as
  // -32448. Such a code ends as "?" in AnsiChar.
  if (n == 2)
    return static_cast<std::int16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                     static_cast<unsigned char>(bytes[1]));
  return '?';
}

namespace {

// The character of a single-byte code; a code outside 1 to 255, which only a text outside
// the password rules can produce, becomes "?" so that every position keeps one character.
wchar_t AnsiChar(int code) {
  if (code < 1 || code > 255) return L'?';
  const char byte = static_cast<char>(code);
  wchar_t c = L'?';
  if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &c, 1) != 1) return L'?';
  return c;
}

bool InSkipBand(int code) { return code >= kPasswordSkipLow && code <= kPasswordSkipHigh; }

void ExchangePairs(std::vector<int>& codes) {
  for (const auto& pair : kPasswordPairs) {
    const size_t a = static_cast<size_t>(pair[0] - 1);
    const size_t b = static_cast<size_t>(pair[1] - 1);
    // Below width 8, a pair reaching past the end is skipped: at width 4 only positions 2 and 4
    // change places. No position is in two pairs, so a second call undoes the first.
    if (a < codes.size() && b < codes.size()) std::swap(codes[a], codes[b]);
  }
}

}  // namespace

std::wstring ScramblePassword(const std::wstring& text, std::int16_t width) {
  if (width < 1) return {};
  std::vector<int> codes(static_cast<size_t>(width), 32);
  for (size_t i = 0; i < codes.size() && i < text.size(); ++i) codes[i] = AnsiCode(text[i]);
  for (int& code : codes) {
    code += kPasswordShift;
    // "a" goes from 97 to 193 and stays there; a blank goes from 32 to 128, inside the band, and
    // on to 224.
    if (InSkipBand(code)) code += kPasswordShift;
  }
  ExchangePairs(codes);
  std::wstring stored;
  for (int code : codes) stored += AnsiChar(code);
  return stored;
}

std::wstring UnscramblePassword(const std::wstring& text) {
  if (text.size() < static_cast<size_t>(kPasswordWidth)) return {};
  std::vector<int> codes;
  for (size_t i = 0; i < static_cast<size_t>(kPasswordWidth); ++i)
    codes.push_back(AnsiCode(text[i]));
  ExchangePairs(codes);
  std::wstring plain;
  for (int code : codes) {
    code -= kPasswordShift;
    // Mirrors the double shift: 224 becomes 128, inside the band, then 32, a filler blank that is
    // dropped below; 193 becomes 97 at once.
    if (InSkipBand(code)) code -= kPasswordShift;
    if (code != 32) plain += AnsiChar(code);
  }
  return plain;
}

}  // namespace QV
