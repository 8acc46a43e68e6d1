// Start-up benchmark: the console against a bare window of the same size and frame
// (qv_bare), started in turn over N rounds in one Wine prefix. For each start: the time from
// CreateProcessW to a visible main window that, with every child, has nothing left to
// paint (empty update regions), both the first such moment and the start of the painted
// state that still holds once the program waits for input; the time until WaitForInputIdle
// returns; and the peak working set read just before the process is ended. Prints the
// medians, their ratios and the size of the console's executable. Run by scripts/bench.sh.
// usage: qv_measure.exe [ROUNDS]   (environment: QV_PRODUCT, the console's Unix path)
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring Widen(const std::string& text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

std::wstring OwnFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\'));
}

std::wstring Lower(std::wstring text) {
  if (!text.empty()) CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Search {
  DWORD pid;
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK FindTop(HWND hwnd, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != s->pid || !IsWindowVisible(hwnd)) return TRUE;
  wchar_t text[128] = L"";
  GetWindowTextW(hwnd, text, 128);
  if (s->caption && std::wstring(text) != s->caption) return TRUE;
  s->found = hwnd;
  return FALSE;
}

BOOL CALLBACK ChildPainted(HWND hwnd, LPARAM param) {
  if (GetUpdateRect(hwnd, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(param) = false;
    return FALSE;
  }
  return TRUE;
}

// Visible, and neither the window nor any child has anything left to paint.
bool Painted(HWND hwnd) {
  if (GetUpdateRect(hwnd, nullptr, FALSE)) return false;
  bool painted = true;
  EnumChildWindows(hwnd, ChildPainted, reinterpret_cast<LPARAM>(&painted));
  return painted;
}

void EndEngines(const std::wstring& folder) {
  using Query = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
  static const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryFullProcessImageNameW")));
  const std::wstring want = Lower(folder + L"\\QVManager.exe");
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE || !query) return;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | 0x1000, FALSE, entry.th32ProcessID);
    if (!p) continue;
    wchar_t path[MAX_PATH] = L"";
    DWORD size = MAX_PATH;
    if (query(p, 0, path, &size) && Lower(std::wstring(path, size)) == want) {
      TerminateProcess(p, 1);
      WaitForSingleObject(p, 5000);
    }
    CloseHandle(p);
  }
  CloseHandle(snapshot);
}

struct Sample {
  bool ok = false;
  double firstMs = 0;    // to the first moment the main window is visible and fully painted
  double settledMs = 0;  // to the start of the painted state that lasts past input idle
  double idleMs = 0;     // to the return of WaitForInputIdle
  double peakKB = 0;
};

// A window painted early in start-up and changed afterwards (a label set later) is painted
// again only once the message loop runs: the first painted moment can come well before the
// window shows its final content, so the start of the last painted run is kept as well.
Sample Measure(const std::wstring& exe, const std::wstring& folder, const wchar_t* caption) {
  Sample s;
  std::wstring line = L"\"" + exe + L"\"";
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const double start = Now();
  if (!CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &si, &pi))
    return s;
  std::atomic<double> idleAt{0};
  std::thread idle([&] {
    WaitForInputIdle(pi.hProcess, 20000);
    idleAt = Now();
  });
  double firstAt = 0;
  double paintedSince = 0;
  while (Now() - start < 20000) {
    Search search{pi.dwProcessId, caption, nullptr};
    EnumWindows(FindTop, reinterpret_cast<LPARAM>(&search));
    const bool idleNow = idleAt > 0;  // read before the window, so the two agree
    const double t = Now();
    if (search.found && Painted(search.found)) {
      if (firstAt == 0) firstAt = t;
      if (paintedSince == 0) paintedSince = t;
      if (idleNow) break;
    } else {
      paintedSince = 0;
    }
    Sleep(1);
  }
  idle.join();
  Sleep(100);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  const bool read = GetProcessMemoryInfo(pi.hProcess, &memory, sizeof memory) != 0;
  TerminateProcess(pi.hProcess, 1);
  WaitForSingleObject(pi.hProcess, 5000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  s.ok = firstAt > 0 && paintedSince > 0 && read;
  s.firstMs = firstAt - start;
  s.settledMs = paintedSince - start;
  s.idleMs = idleAt - start;
  s.peakKB = memory.PeakWorkingSetSize / 1024.0;
  return s;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const char* product = std::getenv("QV_PRODUCT");
  if (!product) {
    std::printf("QV_PRODUCT (the console's Unix path) is not set\n");
    return 2;
  }
  std::wstring console = L"Z:" + Widen(product);
  std::replace(console.begin(), console.end(), L'/', L'\\');

  // The program folder: the console beside the stand-in engine, the setup key created.
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"qvbench";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring exe = folder + L"\\QVServer.exe";
  if (!CopyFileW(console.c_str(), exe.c_str(), FALSE) ||
      !CopyFileW((OwnFolder() + L"\\QVManager.exe").c_str(), (folder + L"\\QVManager.exe").c_str(), FALSE)) {
    std::printf("cannot set up the program folder\n");
    return 2;
  }
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_USERS, L".Default\\Software\\Tolvik\\Quorvane\\Setup", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (key) RegCloseKey(key);
  SetEnvironmentVariableW(L"QV_ENGINE_STOP_MS", L"never");
  const std::wstring bare = OwnFolder() + L"\\qv_bare.exe";

  auto runConsole = [&] {
    Sample s = Measure(exe, folder, L"Quorvane 1.5");
    EndEngines(folder);
    return s;
  };
  auto runBare = [&] { return Measure(bare, folder, L"Bare"); };

  runConsole();  // warm-up: the first start of each fills the caches
  runBare();
  struct Series {
    std::vector<double> first, settled, idle, peak;
    void Add(const Sample& x) {
      first.push_back(x.firstMs);
      settled.push_back(x.settledMs);
      idle.push_back(x.idleMs);
      peak.push_back(x.peakKB);
    }
  } cs, bs;
  std::vector<double> firstRatio, settledRatio;
  int failed = 0;
  for (int round = 0; round < rounds; ++round) {
    Sample c, b;
    if (round % 2 == 0) {
      c = runConsole();
      b = runBare();
    } else {
      b = runBare();
      c = runConsole();
    }
    if (!c.ok || !b.ok) {
      ++failed;
      continue;
    }
    cs.Add(c);
    bs.Add(b);
    firstRatio.push_back(c.firstMs / b.firstMs);
    settledRatio.push_back(c.settledMs / b.settledMs);
  }

  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(console.c_str(), GetFileExInfoStandard, &data);
  const double exeKB = data.nFileSizeLow / 1024.0;

  auto report = [](const char* name, const Series& x) {
    std::printf("%-8s first painted window %.1f ms, painted and settled %.1f ms, "
                "WaitForInputIdle %.1f ms, peak working set %.0f KB\n",
                name, Median(x.first), Median(x.settled), Median(x.idle), Median(x.peak));
  };
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  std::printf("rounds: %d measured, %d failed (plus one warm-up start of each); medians:\n",
              static_cast<int>(cs.first.size()), failed);
  report("console:", cs);
  report("bare:", bs);
  std::printf("time ratio console/bare, painted and settled: %.3f (median of the rounds' "
              "ratios %.3f; target <= 1.15)\n",
              ratio(Median(cs.settled), Median(bs.settled)), Median(settledRatio));
  std::printf("time ratio console/bare, first painted window: %.3f (median of the rounds' "
              "ratios %.3f)\n",
              ratio(Median(cs.first), Median(bs.first)), Median(firstRatio));
  std::printf("memory ratio console/bare: %.3f (target <= 1.2)\n",
              ratio(Median(cs.peak), Median(bs.peak)));
  std::printf("console exe: %.0f KB (%lu bytes; target <= 600 KB)\n", exeKB,
              static_cast<unsigned long>(data.nFileSizeLow));
  return failed == rounds ? 1 : 0;
}
