/*
 * Runs the console as a separate process and observes it from outside. MakeProgramFolder lays out
 * a folder, ConsoleRun starts the program in it and keeps its handles, the window helpers find and
 * answer its windows by process id, and the log and engine readers work on files in the same
 * folder. The folder is the link between these parts: engines are recognised by their image path
 * in it, not as children of the console. Progress is mostly polled with WaitFor, so call Settle
 * after Start before relying on the window or the records.
 */
#include "support/Process.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <cstdlib>

#include "settings/QV.h"
#include "support/Files.h"
#include "support/Registry.h"

namespace testsupport {

namespace {

std::wstring Lower(std::wstring text) {
  // CharLowerBuffW changes the counted characters in place, so text is taken by value and the
  // caller's string stays as it was.
  if (!text.empty()) CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = L"";
  GetClassNameW(hwnd, name, 64);
  return name;
}

// Full image path of a process, "" when it cannot be read.
std::wstring ImagePath(DWORD pid) {
  using Query = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
  // Looked up once, at run time. If kernel32 lacks the function, ImagePath gives "" and EnginePids
  // matches no process.
  static const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryFullProcessImageNameW")));
  if (!query) return {};
  HANDLE process = OpenProcess(0x1000 /* PROCESS_QUERY_LIMITED_INFORMATION */, FALSE, pid);
  if (!process) return {};
  wchar_t path[MAX_PATH] = L"";
  DWORD size = MAX_PATH;
  // size goes in as the buffer's capacity and comes back as the length without the null, which is
  // why the string below is built from it.
  const BOOL ok = query(process, 0, path, &size);
  CloseHandle(process);
  return ok ? std::wstring(path, size) : std::wstring();
}

// Filters by executable name first, which the snapshot already holds, and opens just those
// processes to compare the full path. The path comparison keeps engines of other test folders out
// of the result, and so out of reach of EndEngines. Both sides are lower-cased because Windows
// paths ignore case.
std::vector<DWORD> EnginePids(const std::wstring& folder) {
  std::vector<DWORD> pids;
  const std::wstring want = Lower(folder + L"\\QVManager.exe");
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return pids;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is filled in beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (Lower(entry.szExeFile).find(L"qvmanager.exe") == std::wstring::npos) continue;
    if (Lower(ImagePath(entry.th32ProcessID)) == want) pids.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return pids;
}

void CopyInto(const std::wstring& from, const std::wstring& to) {
  // FALSE lets the copy replace an existing file. A failed copy marks the test as failed but does
  // not stop it.
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE))
    ADD_FAILURE() << "cannot copy " << QV::ToAnsi(from) << " to " << QV::ToAnsi(to) << ": "
                  << GetLastError();
}

struct WindowSearch {
  DWORD pid;
  const wchar_t* cls;
  const wchar_t* caption;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // TRUE means "go on" to EnumWindows, so a window that does not match is skipped without ending
  // the search.
  if (pid != s->pid || !IsWindowVisible(hwnd)) return TRUE;
  if (s->cls && ClassOf(hwnd) != s->cls) return TRUE;
  if (s->caption && TextOf(hwnd) != s->caption) return TRUE;
  s->found.push_back(hwnd);
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
  return TRUE;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

std::wstring WithoutAmpersands(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text)
    if (c != L'&') out += c;
  return out;
}

// Joins the halves into one count of 100 ns units, so that times can be compared and stepped with
// plain arithmetic.
ULONGLONG Ticks(const FILETIME& t) {
  return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

std::wstring FromUnixPath(const std::string& path) {
  std::wstring p = L"Z:" + QV::FromAnsi(path);
  for (wchar_t& c : p)
    if (c == L'/') c = L'\\';
  return p;
}

std::wstring ProductExe() {
  const char* product = std::getenv("QV_PRODUCT");
  if (!product) {
    // This does not end the test: MakeProgramFolder goes on with the empty path, and CopyInto then
    // reports a second failure.
    ADD_FAILURE() << "QV_PRODUCT is not set";
    return {};
  }
  return FromUnixPath(product);
}

std::wstring MakeProgramFolder(const std::wstring& tag, bool withEngine,
                               std::initializer_list<const wchar_t*> extra) {
  const std::wstring folder = FreshFolder(tag);
  CopyInto(ProductExe(), folder + L"\\QVServer.exe");
  if (withEngine) CopyInto(ExeFolder() + L"\\QVManager.exe", folder + L"\\QVManager.exe");
  for (const wchar_t* name : extra)
    CopyInto(ExeFolder() + L"\\" + name, folder + L"\\" + name);
  return folder;
}

// ---------------------------------------------------------------------------------------
// Registry

const wchar_t* const SetupKey::kPath = L".Default\\Software\\Tolvik\\Quorvane\\Setup";

namespace {
const wchar_t* const kVendorPath = L".Default\\Software\\Tolvik";
const wchar_t* const kServicePath = L"SYSTEM\\CurrentControlSet\\Services\\Quorvane";
}  // namespace

SetupKey::SetupKey(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values) {
  // Has to be asked before CreateKey, because kPath lies below the vendor key and creating it
  // brings the vendor key into being.
  createdVendor_ = !KeyExists(HKEY_USERS, kVendorPath);
  CreateKey(HKEY_USERS, kPath);
  for (const auto& v : values) SetStringValue(HKEY_USERS, kPath, v.first, v.second);
}

void SetupKey::Set(const wchar_t* name, const wchar_t* value) {
  SetStringValue(HKEY_USERS, kPath, name, value);
}

// Starts at the vendor key if it was absent before this object, else removes just the Setup key
// and leaves the vendor key in place.
SetupKey::~SetupKey() { DeleteKey(HKEY_USERS, createdVendor_ ? kVendorPath : kPath); }

ServiceEntry::ServiceEntry() {
  SetStringValue(HKEY_LOCAL_MACHINE, kServicePath, L"DisplayName", L"Quorvane");
}

ServiceEntry::~ServiceEntry() { DeleteKey(HKEY_LOCAL_MACHINE, kServicePath); }

// ---------------------------------------------------------------------------------------
// The console's process

ConsoleRun::~ConsoleRun() {
  // hProcess is null when no process was started. Terminate comes before the handles are closed
  // because it still uses the process handle.
  if (pi_.hProcess) {
    Terminate();
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
  }
}

std::wstring ConsoleRun::WithArguments(const std::wstring& arguments) {
  // The folder is not known here, so the placeholder stays in for Start to fill: L"/x" gives
  // "{exe}" /x, quotes included.
  return L"\"{exe}\" " + arguments;
}

bool ConsoleRun::Start(const std::wstring& folder, const std::wstring& commandLine,
                       const std::wstring& engineStop) {
  folder_ = folder;
  const std::wstring exe = folder + L"\\QVServer.exe";
  std::wstring line = commandLine.empty() ? L"\"{exe}\"" : commandLine;
  for (size_t at; (at = line.find(L"{exe}")) != std::wstring::npos;) line.replace(at, 5, exe);
  // CreateProcessW may write to its command line, so it gets a writable copy with its own
  // terminating null.
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(0);
  // Set in the test's own environment, which the console inherits because Start passes a null
  // environment block. The value stays set until the next Start replaces it.
  SetEnvironmentVariableW(L"QV_ENGINE_STOP_MS", engineStop.c_str());
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // The image is named by exe, so the command line can hold any text without changing which
  // program runs.
  return CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, temp,
                        &si, &pi_) != 0;
}

bool ConsoleRun::Running() const {
  // A zero timeout turns the wait into a look at the state: WAIT_TIMEOUT means the process has not
  // ended.
  return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

HWND ConsoleRun::MainWindow(DWORD timeoutMs) {
  // The window found earlier is reused while it exists; once it is destroyed the search starts
  // anew.
  if (main_ && IsWindow(main_)) return main_;
  main_ = nullptr;
  if (!pi_.hProcess) return nullptr;
  WaitFor([&] {
    const auto found = TopWindows(pi_.dwProcessId, nullptr, L"Quorvane 1.5");
    if (!found.empty()) main_ = found.front();
    // A console that has already ended will not show a window, so the wait stops then instead of
    // using up its time.
    return main_ != nullptr || !Running();
  }, timeoutMs);
  return main_;
}

// The steps have separate limits: up to 15 s for the window, 15 s for the records and 5 s for
// input idle, so a call can take about 35 s.
bool ConsoleRun::Settle(bool withEngine) {
  if (!MainWindow()) return false;
  if (!WaitFor([&] {
        return !LogEntries(folder_).empty() &&
               (!withEngine || !EngineCommandLines(folder_).empty());
      }, 15000))
    return false;
  WaitForInputIdle(pi_.hProcess, 5000);
  return true;
}

bool ConsoleRun::WaitEnd(DWORD timeoutMs) {
  return pi_.hProcess && WaitForSingleObject(pi_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

DWORD ConsoleRun::ExitCode() const {
  // STILL_ACTIVE is also the answer before a start and while the process runs, so wait for the end
  // with WaitEnd before judging the code.
  DWORD code = STILL_ACTIVE;
  if (pi_.hProcess) GetExitCodeProcess(pi_.hProcess, &code);
  return code;
}

void ConsoleRun::Terminate() {
  if (Running()) {
    TerminateProcess(pi_.hProcess, 1);
    // TerminateProcess returns before the process is gone; waiting gives Windows time to release
    // its files, so that the folder can be cleared.
    WaitForSingleObject(pi_.hProcess, 5000);
  }
  // Done even if the console has ended already, since an engine is a process of its own and can
  // outlive it.
  if (!folder_.empty()) EndEngines(folder_);
}

// ---------------------------------------------------------------------------------------
// Windows and message boxes

std::vector<HWND> TopWindows(DWORD pid, const wchar_t* cls, const wchar_t* caption) {
  WindowSearch s{pid, cls, caption, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

std::wstring TextOf(HWND hwnd) {
  // Room for 511 characters and the null; longer text is cut.
  wchar_t text[512] = L"";
  GetWindowTextW(hwnd, text, 512);
  return text;
}

std::vector<std::wstring> ChildTexts(HWND parent) {
  std::vector<std::wstring> texts;
  for (HWND child : Children(parent)) texts.push_back(TextOf(child));
  return texts;
}

bool HasChildText(HWND parent, const std::wstring& text) {
  for (const std::wstring& t : ChildTexts(parent))
    if (t == text) return true;
  return false;
}

HWND ChildButton(HWND parent, const std::wstring& text) {
  // Access-key marks are ignored: a button captioned "&Yes" is found by "Yes".
  for (HWND child : Children(parent))
    if (Lower(ClassOf(child)) == L"button" && WithoutAmpersands(TextOf(child)) == text)
      return child;
  return nullptr;
}

bool WaitForBox(DWORD pid, ForeignBox& box, DWORD timeoutMs) {
  // Clears what an earlier call left, so a timeout does not leave the data of an old box behind.
  box = ForeignBox{};
  if (!WaitFor([&] {
        const auto boxes = TopWindows(pid, L"#32770");
        if (boxes.empty()) return false;
        box.hwnd = boxes.front();
        return true;
      }, timeoutMs))
    return false;
  box.title = TextOf(box.hwnd);
  for (HWND child : Children(box.hwnd)) {
    const int id = GetDlgCtrlID(child);
    if (id == 0xFFFF) box.text = TextOf(child);
    if (Lower(ClassOf(child)) != L"button" || !IsWindowVisible(child)) continue;
    box.buttons.push_back(id);
    // The low four bits hold the button type; the mask removes flags such as WS_VISIBLE that would
    // spoil the comparison.
    if ((GetWindowLongW(child, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) box.defaultButton = id;
  }
  return true;
}

bool ClickButton(HWND box, int id) {
  HWND button = GetDlgItem(box, id);
  if (!button) return false;
  DWORD_PTR result = 0;
  // The timeout keeps a console that does not respond from blocking the test. The call's result is
  // not used, because the box disappearing is what counts as success.
  SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, 5000, &result);
  return WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
}

// A sent message would return only after the console had handled it, but CloseAndAnswer must carry
// on meanwhile to answer the question.
void PostCloseBox(HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

bool CloseAndAnswer(ConsoleRun& console, int answer) {
  PostCloseBox(console.MainWindow());
  ForeignBox box;
  if (!WaitForBox(console.pid(), box)) return false;
  EXPECT_EQ(box.text, kQuestion);
  // The button is clicked only in the expected box; a box with other text stays unanswered and the
  // call gives false.
  return box.text == kQuestion && ClickButton(box.hwnd, answer);
}

void ExpectEndAtTheFirstPoll(ConsoleRun& console, DWORD yesAt) {
  // What remains of 15 s since yesAt. With yesAt 1000 and the clock at 3000 it is 13000. At 17000
  // the unsigned result wraps, the cast below reads it as -1000, and the wait becomes 0.
  const DWORD left = yesAt + 15000 - GetTickCount();
  ASSERT_TRUE(console.WaitEnd(static_cast<int>(left) > 0 ? left : 0));
  const DWORD took = GetTickCount() - yesAt;
  EXPECT_GE(took, 9000u);
  EXPECT_LE(took, 15000u);
  EXPECT_EQ(console.ExitCode(), 0u);
  const auto log = LogEntries(console.folder());
  // ASSERT leaves the function here if the count differs, so log[1] below exists. The two entries
  // are the one logged at the start and the one for the end.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].text, LogText("FormQueryUnloadMain", 0, "Exited."));
}

// ---------------------------------------------------------------------------------------
// Files

std::vector<LogEntry> LogEntries(const std::wstring& folder) {
  std::vector<LogEntry> entries;
  for (const std::string& line : CompleteLines(folder + L"\\QVServer.log")) {
    // Looks for ": [" because a time of day has colons too. "D 10:15:30: [x]" splits into "D
    // 10:15:30" and "[x]", the +2 skipping colon and blank. A line without it keeps its whole text
    // and gets an empty stamp.
    const size_t at = line.find(": [");
    if (at == std::string::npos)
      entries.push_back({"", line});
    else
      entries.push_back({line.substr(0, at), line.substr(at + 2)});
  }
  return entries;
}

std::string LogText(const char* procedure, int code, const char* message) {
  return std::string("[QVServer] [SMMain] [") + procedure + "] [" + std::to_string(code) +
         "]: <0> <> (Quorvane 1.5 " + message + ")";
}

void StampWindow::Begin() {
  GetSystemTimeAsFileTime(&begin_);
  ended_ = false;
}

void StampWindow::End() {
  GetSystemTimeAsFileTime(&end_);
  ended_ = true;
}

// Formats candidate times and compares text, rather than parsing the stamp, so it works with
// whatever date and time formats the user has set.
bool StampWindow::Contains(const std::string& stamp) const {
  FILETIME end = end_;
  // Before End is called the window reaches up to the present moment.
  if (!ended_) GetSystemTimeAsFileTime(&end);
  constexpr ULONGLONG kSecond = 10000000ULL;
  // Half-second steps cannot jump over a whole second. If begin and end are both at 5.2 s, the
  // times tried are 4.2, 4.7, 5.2, 5.7 and 6.2, which covers the stamps for seconds 4, 5 and 6.
  for (ULONGLONG t = Ticks(begin_) - kSecond; t <= Ticks(end) + kSecond; t += kSecond / 2) {
    FILETIME utc{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    FILETIME local;
    SYSTEMTIME st;
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToSystemTime(&local, &st);
    char date[128] = "";
    char time[128] = "";
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128);
    GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128);
    if (stamp == std::string(date) + " " + time) return true;
  }
  return false;
}

std::vector<std::string> EngineCommandLines(const std::wstring& folder) {
  return CompleteLines(folder + L"\\QVManager.cmdline");
}

std::vector<std::string> EngineShowStates(const std::wstring& folder) {
  return CompleteLines(folder + L"\\QVManager.show");
}

int EnginesRunning(const std::wstring& folder) {
  return static_cast<int>(EnginePids(folder).size());
}

void EndEngines(const std::wstring& folder) {
  for (DWORD pid : EnginePids(folder)) {
    // SYNCHRONIZE is needed for the wait below, PROCESS_TERMINATE for ending the process.
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    // The process may have ended by itself since the snapshot was taken.
    if (!process) continue;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
}

ULONGLONG WriteTime(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  // As a single number, two write times can be compared directly to see whether a file was written
  // in between.
  return Ticks(data.ftLastWriteTime);
}

}  // namespace testsupport
