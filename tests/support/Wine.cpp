/*
 * Finds the running program's folder by cutting its path at the last backslash.
 */
#include "support/Wine.h"

#include <windows.h>

namespace testsupport {

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L'\\'));
}

}  // namespace testsupport
