// Process tests of the built console: a program folder holding QVServer.exe (and the
// stand-in engine), the console started with an exact command line, its windows and message
// boxes found and answered from outside its process, its files and the engine's records
// read, and the registry keys it reads written for every process of the Wine prefix.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Polls cond every stepMs until it holds or the time is up; true when it held.
template <class Cond>
bool WaitFor(Cond cond, DWORD timeoutMs = 10000, DWORD stepMs = 20) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (cond()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(stepMs);
  }
}

// A Unix path ("/a/b") as Windows programs under Wine reach it ("Z:\a\b").
std::wstring FromUnixPath(const std::string& path);
// The built console, from QV_PRODUCT; a test failure when it is not set.
std::wstring ProductExe();

// A fresh folder (FreshFolder(tag)) holding QVServer.exe and, when withEngine, the stand-in
// engine as QVManager.exe; extra names further stand-ins (from this program's folder) to copy.
std::wstring MakeProgramFolder(const std::wstring& tag, bool withEngine = true,
                               std::initializer_list<const wchar_t*> extra = {});

// The setup key HKEY_USERS\.Default\Software\Tolvik\Quorvane\Setup with the given string
// values, as an installer leaves it (every process of the prefix sees it). The destructor
// removes what the constructor created.
class SetupKey {
 public:
  explicit SetupKey(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values = {});
  ~SetupKey();
  SetupKey(const SetupKey&) = delete;
  SetupKey& operator=(const SetupKey&) = delete;
  void Set(const wchar_t* name, const wchar_t* value);
  static const wchar_t* const kPath;

 private:
  bool createdVendor_ = false;
};

// The service entry HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\Quorvane with its
// DisplayName: the server counts as installed as a service while it lives.
class ServiceEntry {
 public:
  ServiceEntry();
  ~ServiceEntry();
  ServiceEntry(const ServiceEntry&) = delete;
  ServiceEntry& operator=(const ServiceEntry&) = delete;
};

// One run of the console from a program folder. Ended (with the engines of its folder) when
// the object goes, if it still runs.
class ConsoleRun {
 public:
  ConsoleRun() = default;
  ~ConsoleRun();
  ConsoleRun(const ConsoleRun&) = delete;
  ConsoleRun& operator=(const ConsoleRun&) = delete;

  // Starts folder\QVServer.exe with exactly this command line ("" gives the quoted path
  // alone); {exe} in it stands for the program's full path. engineStop goes to the engine
  // that the console starts, as QV_ENGINE_STOP_MS. The current folder is not the program
  // folder. False when the process could not be created.
  bool Start(const std::wstring& folder, const std::wstring& commandLine = L"",
             const std::wstring& engineStop = L"3000");
  // The command line for an argument text: the quoted path, a blank and the text.
  static std::wstring WithArguments(const std::wstring& arguments);

  DWORD pid() const { return pi_.dwProcessId; }
  HANDLE process() const { return pi_.hProcess; }
  const std::wstring& folder() const { return folder_; }
  std::wstring File(const std::wstring& name) const { return folder_ + L"\\" + name; }
  bool Running() const;

  // The visible main window ("Quorvane 1.5"), waited for; null when none came.
  HWND MainWindow(DWORD timeoutMs = 15000);
  // Waits until start-up is over: the main window shown, the start logged, the engine's
  // start recorded (when withEngine) and the console waiting for input.
  bool Settle(bool withEngine = true);
  // Waits until the process ends; true when it did.
  bool WaitEnd(DWORD timeoutMs);
  DWORD ExitCode() const;
  // Ends the console and the engines of its folder at once.
  void Terminate();

 private:
  PROCESS_INFORMATION pi_{};
  std::wstring folder_;
  HWND main_ = nullptr;
};

// Visible top-level windows of a process; cls or caption null for any.
std::vector<HWND> TopWindows(DWORD pid, const wchar_t* cls, const wchar_t* caption = nullptr);
std::wstring TextOf(HWND hwnd);
// Texts of every child window, at any depth.
std::vector<std::wstring> ChildTexts(HWND parent);
bool HasChildText(HWND parent, const std::wstring& text);
// A child button whose caption, without "&", is text.
HWND ChildButton(HWND parent, const std::wstring& text);

// A message box of another process, read from outside.
struct ForeignBox {
  HWND hwnd = nullptr;
  std::wstring title;
  std::wstring text;
  std::vector<int> buttons;  // ids of its visible buttons, in window order
  int defaultButton = 0;     // id of the button with the default push button style
};
// Waits for a visible message box (#32770) of the process and reads it.
bool WaitForBox(DWORD pid, ForeignBox& box, DWORD timeoutMs = 5000);
// Clicks the box's button (BM_CLICK) and waits until the box is gone.
bool ClickButton(HWND box, int id);
// Sends the real close request of an outside window: the close box (WM_SYSCOMMAND SC_CLOSE).
void PostCloseBox(HWND window);

// The console's event log: per complete line, its date-and-time stamp and what follows
// "<stamp>: ".
struct LogEntry {
  std::string stamp;
  std::string text;
};
std::vector<LogEntry> LogEntries(const std::wstring& folder);
// "[QVServer] [SMMain] [procedure] [code]: <0> <> (Quorvane 1.5 message)"
std::string LogText(const char* procedure, int code, const char* message);

// Date-and-time stamps (short date, a blank, time of day, in the user's formats) of the
// seconds from Begin to End, with a second's margin either side.
class StampWindow {
 public:
  StampWindow() { Begin(); }
  void Begin();
  void End();
  bool Contains(const std::string& stamp) const;

 private:
  FILETIME begin_{};
  FILETIME end_{};
  bool ended_ = false;
};

// Command lines recorded by the stand-in engine of a folder, one per start.
std::vector<std::string> EngineCommandLines(const std::wstring& folder);
// Show states recorded by the stand-in engine of a folder, one per start.
std::vector<std::string> EngineShowStates(const std::wstring& folder);
// Running processes whose image is folder\QVManager.exe.
int EnginesRunning(const std::wstring& folder);
void EndEngines(const std::wstring& folder);

// The console's shutdown question and the label's text while it waits for its engine.
constexpr const wchar_t* kQuestion = L"Do you really want to shutdown Quorvane Server?";
constexpr const wchar_t* kShuttingDown = L"Shutting down, Please wait...";
// A close through the close box, and the given answer to the question it brings.
bool CloseAndAnswer(ConsoleRun& console, int answer);
// Waits for the console's end at the first poll after the shutdown was confirmed at yesAt
// (not before 9 s, well before a second poll), and checks that it ended cleanly and logged
// its end once.
void ExpectEndAtTheFirstPoll(ConsoleRun& console, DWORD yesAt);

inline bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
// Last-write time of a file, 0 when there is none.
ULONGLONG WriteTime(const std::wstring& path);

}  // namespace testsupport
