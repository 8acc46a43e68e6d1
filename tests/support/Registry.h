// Registry isolation for tests: HKEY_USERS and HKEY_LOCAL_MACHINE of this process mapped to
// scratch keys, and helpers that create keys and values of any type.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// While it lives, HKEY_USERS and HKEY_LOCAL_MACHINE of this process are fresh, empty keys
// under HKEY_CURRENT_USER (RegOverridePredefKey); the destructor maps them back and removes
// the scratch keys with everything in them. One at a time.
class RegistrySandbox {
 public:
  RegistrySandbox();
  ~RegistrySandbox();
  RegistrySandbox(const RegistrySandbox&) = delete;
  RegistrySandbox& operator=(const RegistrySandbox&) = delete;

  // Path of the scratch root under HKEY_CURRENT_USER.
  const std::wstring& root() const { return root_; }

 private:
  std::wstring root_;
  HKEY users_ = nullptr;
  HKEY machine_ = nullptr;
};

// The helpers below work on keys as this process sees them (inside a sandbox: the scratch
// keys). Setting a value creates its key. A failure is reported as a test failure.
void CreateKey(HKEY hive, const std::wstring& path);
bool KeyExists(HKEY hive, const std::wstring& path);
// Removes the key with its subkeys, read-only ones included.
void DeleteKey(HKEY hive, const std::wstring& path);

// The text in the ANSI code page and its NUL, as a program writes a string value.
void SetStringValue(HKEY hive, const std::wstring& path, const std::wstring& name,
                    const std::wstring& text, DWORD type = REG_SZ);
void SetDwordValue(HKEY hive, const std::wstring& path, const std::wstring& name, DWORD value);
// Exactly these bytes, with no NUL added (the byte after them is never 0, which would make
// the system add one to a string value).
void SetRawValue(HKEY hive, const std::wstring& path, const std::wstring& name, DWORD type,
                 const std::string& bytes);
void DeleteValue(HKEY hive, const std::wstring& path, const std::wstring& name);

struct RawValue {
  bool found = false;
  DWORD type = REG_NONE;
  std::string bytes;  // as stored, read through the ANSI calls
};
RawValue GetRawValue(HKEY hive, const std::wstring& path, const std::wstring& name);
std::vector<std::wstring> ValueNames(HKEY hive, const std::wstring& path);

// Everyone may read the key, nobody may change it: opening it for writing is refused.
void MakeKeyReadOnly(HKEY hive, const std::wstring& path);

}  // namespace testsupport
