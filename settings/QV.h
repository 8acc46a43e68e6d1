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

// Code of one character in the ANSI code page: a single byte's value, lead * 256 + trail
// for a double-byte character, and the code of "?" for one the code page lacks.
std::int16_t AnsiCode(wchar_t c);

// Leading and trailing blanks (code 32 only) removed.
std::wstring TrimBlanks(const std::wstring& text);

// Present local date and time: short date, a blank, time of day, in the user's formats.
std::wstring NowStamp();

// Appends text and CR LF to a file (created when missing) in one write, taking turns with
// other writers of the file, so that lines of two processes never mix. True when the whole
// line was written; callers that do not care ignore the result.
bool AppendLine(const std::wstring& path, const std::wstring& text);

// A log line without its stamp and ": ":
// "[exe] [module] [procedure] [code]: <number> <detail> (message)".
std::wstring LogText(const std::wstring& exeName, const std::wstring& module,
                     const std::wstring& procedure, const std::wstring& message,
                     const std::wstring& detail, std::int32_t number, std::int16_t code);

void WriteLog(const std::wstring& module, const std::wstring& procedure,
              const std::wstring& message, const std::wstring& detail, std::int32_t number,
              std::int16_t code);

Bool16 FileExists(const std::wstring& path);

// Sets ServiceInstalled from the service probe.
void InitPaths();

// The stored password form, shared with the engine: the text filled up with blanks to the
// width, every code moved by the shift (twice when the first move lands in the skip band),
// then the four position pairs exchanged. Codes 32 to 126 become 160 to 255, so a stored
// form holds no NUL and no blank and passes the ANSI code page unchanged.
constexpr std::int16_t kPasswordWidth = 8;
constexpr std::int16_t kPasswordShift = 96;
constexpr std::int16_t kPasswordSkipLow = 128;
constexpr std::int16_t kPasswordSkipHigh = 159;
// Positions (1-based) that change places; together they hold each of 1 to 8 once.
constexpr int kPasswordPairs[4][2] = {{1, 6}, {2, 4}, {3, 8}, {5, 7}};

std::wstring ScramblePassword(const std::wstring& text, std::int16_t width = kPasswordWidth);
// "" for a text shorter than 8 characters; else its first 8 characters unscrambled, every
// blank left out.
std::wstring UnscramblePassword(const std::wstring& text);

}  // namespace QV
