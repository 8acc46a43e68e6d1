/*
 * Maps two registry hives of the test process to scratch keys under HKEY_CURRENT_USER, and reads,
 * writes and deletes keys in whatever hive the caller passes. A sandbox clears its root path,
 * creates the two scratch keys and maps the hives to them; its destructor undoes the mapping
 * before it deletes the tree. String and DWORD values are turned into bytes and stored by
 * SetRawValue, which creates the key if needed. Deleting opens up a key's access list first, so
 * keys locked by MakeKeyReadOnly can go too.
 */
#include "support/Registry.h"

#include <gtest/gtest.h>

#include "settings/QV.h"

namespace testsupport {

namespace {

int g_sandboxes = 0;

HKEY OpenOrCreate(HKEY hive, const std::wstring& path) {
  HKEY key = nullptr;
  const LONG rc = RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr);
  if (rc != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot create registry key " << QV::ToAnsi(path) << ": " << rc;
    return nullptr;
  }
  return key;
}

// Gives the key back an open access list, so that it and its subkeys can be removed.
void OpenUp(HKEY parent, const std::wstring& name) {
  // WRITE_DAC is the one right asked for, since a read-only key would refuse more. The owner of a
  // key holds it whatever the access list says.
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, name.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) return;
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  // A list that is present but null grants everyone full access; an empty list would refuse
  // everyone.
  SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE);
  RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd);
  RegCloseKey(key);
}

// Deletes depth first, because RegDeleteKeyW refuses a key that still has subkeys. Returns false
// if the key is missing or could not be removed.
bool DeleteTree(HKEY parent, const std::wstring& name) {
  OpenUp(parent, name);
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return false;
  for (;;) {
    wchar_t sub[256];
    DWORD length = 256;
    // Index 0 is asked for in each pass because deleting a subkey moves the next one down to it.
    if (RegEnumKeyExW(key, 0, sub, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    // A subkey that stays would be found at index 0 again without end, so the loop stops and the
    // delete below reports the failure.
    if (!DeleteTree(key, sub)) break;
  }
  RegCloseKey(key);
  return RegDeleteKeyW(parent, name.c_str()) == ERROR_SUCCESS;
}

}  // namespace

RegistrySandbox::RegistrySandbox() {
  EXPECT_EQ(g_sandboxes, 0) << "one registry sandbox at a time";
  ++g_sandboxes;
  static int counter = 0;
  // The process id keeps parallel test programs apart and the counter keeps sandboxes of one
  // process apart: the second one in process 1234 gets Software\QVTestSandbox\1234.2.
  root_ = L"Software\\QVTestSandbox\\" + std::to_wstring(GetCurrentProcessId()) + L"." +
          std::to_wstring(++counter);
  // Process ids are reused, so a run that ended early may have left keys under this very path.
  DeleteTree(HKEY_CURRENT_USER, root_);
  users_ = OpenOrCreate(HKEY_CURRENT_USER, root_ + L"\\Users");
  machine_ = OpenOrCreate(HKEY_CURRENT_USER, root_ + L"\\Machine");
  EXPECT_EQ(RegOverridePredefKey(HKEY_USERS, users_), ERROR_SUCCESS);
  EXPECT_EQ(RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_), ERROR_SUCCESS);
}

RegistrySandbox::~RegistrySandbox() {
  // A null key restores the system's own mapping. This comes before the scratch keys are closed
  // and deleted, so the hives do not point at dead keys.
  RegOverridePredefKey(HKEY_USERS, nullptr);
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  if (users_) RegCloseKey(users_);
  if (machine_) RegCloseKey(machine_);
  EXPECT_TRUE(DeleteTree(HKEY_CURRENT_USER, root_)) << "scratch keys left behind";
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QVTestSandbox");  // only when empty
  --g_sandboxes;
}

void CreateKey(HKEY hive, const std::wstring& path) {
  if (HKEY key = OpenOrCreate(hive, path)) RegCloseKey(key);
}

bool KeyExists(HKEY hive, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void DeleteKey(HKEY hive, const std::wstring& path) { DeleteTree(hive, path); }

void SetStringValue(HKEY hive, const std::wstring& path, const std::wstring& name,
                    const std::wstring& text, DWORD type) {
  const std::string ansi = QV::ToAnsi(text);
  // The size counts the terminating NUL, so "ab" is stored as three bytes.
  SetRawValue(hive, path, name, type, std::string(ansi.c_str(), ansi.size() + 1));
}

void SetDwordValue(HKEY hive, const std::wstring& path, const std::wstring& name, DWORD value) {
  SetRawValue(hive, path, name, REG_DWORD,
              std::string(reinterpret_cast<const char*>(&value), sizeof value));
}

void SetRawValue(HKEY hive, const std::wstring& path, const std::wstring& name, DWORD type,
                 const std::string& bytes) {
  HKEY key = OpenOrCreate(hive, path);
  if (!key) return;
  const std::string data = bytes + 'X';  // a non-zero byte after the data
  const std::string ansiName = QV::ToAnsi(name);
  // The size passed leaves out the extra byte, so it is in the buffer but not part of the value.
  const LONG rc = RegSetValueExA(key, ansiName.c_str(), 0, type,
                                 reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(bytes.size()));
  EXPECT_EQ(rc, ERROR_SUCCESS) << "cannot write registry value " << ansiName;
  RegCloseKey(key);
}

void DeleteValue(HKEY hive, const std::wstring& path, const std::wstring& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, name.c_str());
  RegCloseKey(key);
}

RawValue GetRawValue(HKEY hive, const std::wstring& path, const std::wstring& name) {
  RawValue value;
  HKEY key = nullptr;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return value;
  const std::string ansiName = QV::ToAnsi(name);
  DWORD size = 0;
  if (RegQueryValueExA(key, ansiName.c_str(), nullptr, &value.type, nullptr, &size) ==
      ERROR_SUCCESS) {
    // The spare byte gives even an empty value a buffer to point at; a null buffer would merely
    // ask for the size again.
    std::string data(size + 1, '\0');
    if (RegQueryValueExA(key, ansiName.c_str(), nullptr, &value.type,
                         reinterpret_cast<BYTE*>(&data[0]), &size) == ERROR_SUCCESS) {
      value.found = true;
      value.bytes = data.substr(0, size);
    }
  }
  RegCloseKey(key);
  return value;
}

std::vector<std::wstring> ValueNames(HKEY hive, const std::wstring& path) {
  std::vector<std::wstring> names;
  HKEY key = nullptr;
  if (RegOpenKeyExW(hive, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[16384];
    // The call overwrites length with the length of the name found, so it is set back to the full
    // buffer size in each pass.
    DWORD length = 16384;
    if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
      break;
    names.emplace_back(name, length);
  }
  RegCloseKey(key);
  return names;
}

void MakeKeyReadOnly(HKEY hive, const std::wstring& path) {
  CreateKey(hive, path);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(hive, path.c_str(), 0, WRITE_DAC, &key), ERROR_SUCCESS);
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                       &everyone));
  alignas(DWORD) BYTE buffer[256];
  PACL acl = reinterpret_cast<PACL>(buffer);
  InitializeAcl(acl, sizeof buffer, ACL_REVISION);
  // One entry grants read access to everyone. Rights that no entry grants are refused, so no deny
  // entry is needed.
  AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone);
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
  EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd), ERROR_SUCCESS);
  FreeSid(everyone);
  RegCloseKey(key);
}

}  // namespace testsupport
