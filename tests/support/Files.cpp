/*
 * File helpers for the tests, built on plain Win32 calls. FreshFolder clears leftovers through
 * RemoveFolder before it creates its folder, and reading runs in stages: ReadBytes fetches raw
 * bytes, CrLfLines cuts them up, CompleteLines drops an unfinished tail. Failures are not reported
 * here: a reader gives an empty result and a writer just returns, so a test notices them through
 * its own expectations.
 */
#include "support/Files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "settings/QV.h"

namespace testsupport {

std::wstring ExeFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\'));
}

std::wstring FreshFolder(const std::wstring& tag) {
  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test info is null and the folder is named after the tag alone.
  const std::wstring folder =
      std::wstring(temp) + tag + (info ? QV::FromAnsi(info->name()) : std::wstring());
  // An earlier run with the same tag and test name may have left files, and CreateDirectoryW would
  // not empty an existing folder.
  RemoveFolder(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

std::vector<std::wstring> FileNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(h, &found));
    FindClose(h);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void RemoveFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring p = folder + L"\\" + found.cFileName;
      // DeleteFileW refuses a read-only file, so the attribute has to go first.
      SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(p.c_str());
    } while (FindNextFileW(h, &found));
    FindClose(h);
  }
  RemoveDirectoryW(folder.c_str());
}

std::string ReadBytes(const std::wstring& path) {
  // Sharing write access lets the read succeed while another process still has the file open for
  // writing, as with a log in use.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(f);
  return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD n = 0;
  WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(f);
}

std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back("<no CR LF>" + bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    // Skips both CR and LF. "a\r\nb" gives "a" and "<no CR LF>b"; for "a\r\n" start becomes 3, the
    // size, so no empty last line is added.
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> CompleteLines(const std::wstring& path) {
  std::vector<std::string> lines = CrLfLines(ReadBytes(path));
  if (!lines.empty() && lines.back().rfind("<no CR LF>", 0) == 0) lines.pop_back();
  return lines;
}

}  // namespace testsupport
