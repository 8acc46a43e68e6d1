// Program-wide values, the event log, the file probe, text helpers and the stored password form.
#pragma once

#include <cstdint>
#include <string>

namespace QV {

// Flags and yes/no results: -1 true, 0 false.
using Bool16 = std::int16_t;
constexpr Bool16 kTrue = -1;
constexpr Bool16 kFalse = 0;
inline Bool16 ToBool16(bool b) { return b ? kTrue : kFalse; }

constexpr const wchar_t* kProductName = L"Quorvane";
constexpr const wchar_t* kProductVersion = L"1.5";

// Set once during start-up, read afterwards.
extern std::wstring AppPath;       // folder of the running executable
extern std::wstring ExeName;       // its file name without extension
extern std::wstring LogFile;       // AppPath \ ExeName .log
extern std::wstring ProductTitle;  // "Quorvane 1.5"
extern Bool16 ServiceInstalled;

// Text in the system's ANSI code page at the file and registry boundaries.
std::string ToAnsi(const std::wstring& text);
std::wstring FromAnsi(const std::string& text);

// Leading and trailing blanks (code 32 only) removed.
std::wstring TrimBlanks(const std::wstring& text);

// Present local date and time: short date, a blank, time of day, in the user's formats.
std::wstring NowStamp();

// Appends text and CR LF to a file (created when missing) in one write, so that lines of
// two processes never interleave. Every failure is ignored.
void AppendLine(const std::wstring& path, const std::wstring& text);

// Pieces 3 to 17 of a log line: "[exe] [module] [procedure] [code]: <number> <detail> (message)".
std::wstring LogText(const std::wstring& exeName, const std::wstring& module,
                     const std::wstring& procedure, const std::wstring& message,
                     const std::wstring& detail, std::int32_t number, std::int16_t code);

void WriteLog(const std::wstring& module, const std::wstring& procedure,
              const std::wstring& message, const std::wstring& detail, std::int32_t number,
              std::int16_t code);

Bool16 FileExists(const std::wstring& path);

// Sets ServiceInstalled from the service probe.
void InitPaths();

}  // namespace QV
