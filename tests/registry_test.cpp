// Registry procedures, host lookup and service probe against the real, isolated registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "settings/QV.h"
#include "settings/QVSetup.h"
#include "settings/QVWin.h"
#include "support/Registry.h"

namespace {

using testsupport::CreateKey;
using testsupport::GetRawValue;
using testsupport::SetDwordValue;
using testsupport::SetRawValue;
using testsupport::SetStringValue;

// Path shared by the value tests. It needs no cleanup of its own because each test works in a
// fresh sandbox.
const std::wstring kKey = L"Software\\QVTest\\Values";

class RegistryTest : public ::testing::Test {
 protected:
  // Redirects the predefined keys for the length of one test, so writes to HKEY_LOCAL_MACHINE need
  // no administrator rights and leave the machine's own settings alone.
  testsupport::RegistrySandbox sandbox_;
};

TEST_F(RegistryTest, SandboxHidesThePrefixKeys) {
  // A Windows machine has this key, so not finding it proves that the redirection is in force.
  EXPECT_FALSE(testsupport::KeyExists(HKEY_LOCAL_MACHINE, L"Software"));
  EXPECT_FALSE(testsupport::KeyExists(HKEY_USERS, L".Default"));
  // The write goes to HKEY_USERS but must turn up under the sandbox root in HKEY_CURRENT_USER,
  // which is not redirected.
  SetStringValue(HKEY_USERS, L".Default\\X", L"v", L"1");
  EXPECT_TRUE(testsupport::KeyExists(HKEY_CURRENT_USER,
                                     sandbox_.root() + L"\\Users\\.Default\\X"));
}

TEST(RegistrySandboxLife, MapsBackAndLeavesNothing) {
  // Copied out of the block because the sandbox is gone by the time its root is looked up again.
  std::wstring root;
  {
    testsupport::RegistrySandbox sandbox;
    root = sandbox.root();
    // Leaves a key that refuses full access, so the cleanup has to cope with more than ordinary
    // keys.
    testsupport::MakeKeyReadOnly(HKEY_LOCAL_MACHINE, L"A\\B");
    SetStringValue(HKEY_LOCAL_MACHINE, L"A\\C", L"v", L"1");
  }
  // Checked after the block has ended and the destructor has run: the real key is visible again,
  // and the sandbox tree is gone, including its read-only part.
  EXPECT_TRUE(testsupport::KeyExists(HKEY_LOCAL_MACHINE, L"Software"));
  EXPECT_FALSE(testsupport::KeyExists(HKEY_CURRENT_USER, root));
}

// ---------------------------------------------------------------------------------------
// RegOpen, RegClose

TEST_F(RegistryTest, OpenAndClose) {
  CreateKey(HKEY_LOCAL_MACHINE, kKey);
  // An arbitrary value that is compared but not used as a handle. If it is still there after the
  // call, RegOpen did not touch its output.
  HKEY sentinel = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234));

  HKEY key = sentinel;
  EXPECT_EQ(QVWin::RegOpen(key, HKEY_LOCAL_MACHINE, L""), QV::kFalse);
  EXPECT_EQ(key, sentinel) << "an empty path makes no call";

  key = nullptr;
  // Opening must not create the key; a missing path is reported as kFalse.
  EXPECT_EQ(QVWin::RegOpen(key, HKEY_LOCAL_MACHINE, L"Software\\QVTest\\Missing"), QV::kFalse);

  key = nullptr;
  ASSERT_EQ(QVWin::RegOpen(key, HKEY_LOCAL_MACHINE, kKey), QV::kTrue);
  EXPECT_NE(key, nullptr);
  EXPECT_EQ(QVWin::RegClose(key), QV::kTrue);
  // A null handle is refused, so closing after a failed open reports kFalse.
  EXPECT_EQ(QVWin::RegClose(nullptr), QV::kFalse);
}

// Read-only keys open for reading; full access is refused as for a missing key.
TEST_F(RegistryTest, ReadOnlyKeyOpensForReadingOnly) {
  SetStringValue(HKEY_LOCAL_MACHINE, kKey, L"Name", L"kept");
  testsupport::MakeKeyReadOnly(HKEY_LOCAL_MACHINE, kKey);

  HKEY key = nullptr;
  // Asking for KEY_ALL_ACCESS fails as a whole even though reading is allowed. Code that only
  // reads should therefore leave the access argument at its default.
  EXPECT_EQ(QVWin::RegOpen(key, HKEY_LOCAL_MACHINE, kKey, KEY_ALL_ACCESS), QV::kFalse);

  key = nullptr;
  ASSERT_EQ(QVWin::RegOpen(key, HKEY_LOCAL_MACHINE, kKey), QV::kTrue);
  std::wstring text;
  EXPECT_EQ(QVWin::RegQueryString(key, L"Name", text), QV::kTrue);
  EXPECT_EQ(text, L"kept");
  // The handle carries the rights it was opened with, so the write is refused here whatever the
  // caller wants to do with it.
  EXPECT_EQ(QVWin::RegSetString(key, L"Name", L"changed"), QV::kFalse) << "opened for reading";
  QVWin::RegClose(key);
  // Reads the raw bytes to show that the refused write changed nothing. The explicit length 5
  // keeps the closing NUL, which the plain string constructor would drop.
  EXPECT_EQ(GetRawValue(HKEY_LOCAL_MACHINE, kKey, L"Name").bytes, std::string("kept\0", 5));
}

// ---------------------------------------------------------------------------------------
// RegSetString, RegQueryString

TEST_F(RegistryTest, StringsRoundTripAsAnsiWithTheirNul) {
  // The lengths given for the stored bytes count the closing NUL: the seven characters of the
  // third text take one byte each in the code page, which makes 8. The 5000-character row requires
  // reading a value of a length not known beforehand.
  struct Case {
    std::wstring text;
    std::string stored;  // the bytes of the value
  } cases[] = {
      {L"abc", std::string("abc\0", 4)},
      {L"", std::string("\0", 1)},
      {L"Gr\u00FC\u00DFe \u20AC", std::string("Gr\xFC\xDF" "e \x80\0", 8)},
      {L" padded\t", std::string(" padded\t\0", 9)},
      {std::wstring(5000, L'x'), std::string(5000, 'x') + '\0'},
  };
  CreateKey(HKEY_LOCAL_MACHINE, kKey);
  HKEY key = nullptr;
  ASSERT_TRUE(QVWin::RegOpen(key, HKEY_LOCAL_MACHINE, kKey, KEY_ALL_ACCESS));
  for (const auto& c : cases) {
    ASSERT_EQ(QVWin::RegSetString(key, L"Value", c.text), QV::kTrue);
    const auto raw = GetRawValue(HKEY_LOCAL_MACHINE, kKey, L"Value");
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw.bytes, c.stored);
    // Starts as junk so that the empty row proves the output is really overwritten.
    std::wstring back = L"junk";
    EXPECT_EQ(QVWin::RegQueryString(key, L"Value", back), QV::kTrue);
    EXPECT_EQ(back, c.text);
  }
  // A present value is replaced.
  ASSERT_TRUE(QVWin::RegSetString(key, L"Value", L"second"));
  std::wstring back;
  QVWin::RegQueryString(key, L"Value", back);
  // The value held 5000 characters just before, so reading back exactly "second" shows that no old
  // tail remains.
  EXPECT_EQ(back, L"second");
  QVWin::RegClose(key);
}

TEST_F(RegistryTest, SetStringRefusesNoKeyAndNoName) {
  CreateKey(HKEY_LOCAL_MACHINE, kKey);
  HKEY key = nullptr;
  ASSERT_TRUE(QVWin::RegOpen(key, HKEY_LOCAL_MACHINE, kKey, KEY_ALL_ACCESS));
  EXPECT_EQ(QVWin::RegSetString(nullptr, L"Value", L"x"), QV::kFalse);
  // In the Windows API an empty name stands for the key's default value. RegSetString refuses it,
  // and the check below confirms that nothing was written.
  EXPECT_EQ(QVWin::RegSetString(key, L"", L"x"), QV::kFalse);
  QVWin::RegClose(key);
  EXPECT_TRUE(testsupport::ValueNames(HKEY_LOCAL_MACHINE, kKey).empty()) << "the default value stays unset";
}

// Stored data as other programs may leave it.
TEST_F(RegistryTest, QueryReadsWhatIsStored) {
  // Only REG_SZ is accepted. Any other type gives kFalse and empties the text, even if its bytes
  // would read as a string. Within REG_SZ the closing NUL may be missing, and text behind the
  // first NUL is ignored: "ab", NUL, "cd" reads as "ab".
  struct Case {
    const char* what;
    DWORD type;
    std::string bytes;
    QV::Bool16 result;
    std::wstring text;
  } cases[] = {
      {"proper form", REG_SZ, std::string("abc\0", 4), QV::kTrue, L"abc"},
      {"without its NUL, read whole", REG_SZ, "abc", QV::kTrue, L"abc"},
      {"one byte without NUL", REG_SZ, "z", QV::kTrue, L"z"},
      {"no data at all", REG_SZ, "", QV::kTrue, L""},
      {"only the NUL", REG_SZ, std::string("\0", 1), QV::kTrue, L""},
      {"ends at the first NUL", REG_SZ, std::string("ab\0cd\0", 6), QV::kTrue, L"ab"},
      {"REG_EXPAND_SZ", REG_EXPAND_SZ, std::string("%TEMP%\0", 7), QV::kFalse, L""},
      {"REG_MULTI_SZ", REG_MULTI_SZ, std::string("a\0b\0\0", 5), QV::kFalse, L""},
      {"REG_BINARY", REG_BINARY, "abc", QV::kFalse, L""},
      {"empty REG_BINARY", REG_BINARY, "", QV::kFalse, L""},
      {"REG_DWORD", REG_DWORD, std::string("\x50\0\0\0", 4), QV::kFalse, L""},
  };
  CreateKey(HKEY_LOCAL_MACHINE, kKey);
  HKEY key = nullptr;
  // Opened once for the whole table. SetRawValue changes the value by path while this handle stays
  // open, and each query must see the new data.
  ASSERT_TRUE(QVWin::RegOpen(key, HKEY_LOCAL_MACHINE, kKey));
  for (const auto& c : cases) {
    SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"V", c.type, c.bytes);
    // Checks the test's own setup: if the helper added or lost a NUL, the rows without one would
    // prove nothing.
    ASSERT_EQ(GetRawValue(HKEY_LOCAL_MACHINE, kKey, L"V").bytes, c.bytes) << c.what << " stored";
    std::wstring text = L"junk";
    EXPECT_EQ(QVWin::RegQueryString(key, L"V", text), c.result) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
  std::wstring text = L"junk";
  // The query is made but finds no such value, so the text is emptied.
  EXPECT_EQ(QVWin::RegQueryString(key, L"Missing", text), QV::kFalse);
  EXPECT_EQ(text, L"");

  // Contrast to the missing value above: a null key or an empty name is turned down before any
  // query, and the caller's text stays as it was.
  text = L"kept";
  EXPECT_EQ(QVWin::RegQueryString(nullptr, L"V", text), QV::kFalse);
  EXPECT_EQ(text, L"kept");
  EXPECT_EQ(QVWin::RegQueryString(key, L"", text), QV::kFalse);
  EXPECT_EQ(text, L"kept");
  QVWin::RegClose(key);
}

// ---------------------------------------------------------------------------------------
// RegGetString, GetSetupValue

TEST_F(RegistryTest, GetStringOpensReadsAndCloses) {
  SetStringValue(HKEY_LOCAL_MACHINE, kKey, L"Name", L"value");
  SetStringValue(HKEY_LOCAL_MACHINE, kKey, L"Expand", L"x", REG_EXPAND_SZ);
  // Two kinds of failure show in the text. If the key opens but the value is missing or of another
  // type, the text becomes empty. If the key does not open, or path or name is empty, the text
  // keeps "before".
  struct Case {
    std::wstring path, name;
    QV::Bool16 result;
    std::wstring text;
  } cases[] = {
      {kKey, L"Name", QV::kTrue, L"value"},
      {kKey, L"Missing", QV::kFalse, L""},
      {kKey, L"Expand", QV::kFalse, L""},
      {L"Software\\QVTest\\Missing", L"Name", QV::kFalse, L"before"},
      {L"", L"Name", QV::kFalse, L"before"},
      {kKey, L"", QV::kFalse, L"before"},
  };
  for (const auto& c : cases) {
    std::wstring text = L"before";
    EXPECT_EQ(QVWin::RegGetString(HKEY_LOCAL_MACHINE, c.path, c.name, text), c.result)
        << QV::ToAnsi(c.path) << " " << QV::ToAnsi(c.name);
    EXPECT_EQ(text, c.text) << QV::ToAnsi(c.path) << " " << QV::ToAnsi(c.name);
  }
}

TEST_F(RegistryTest, GetSetupValueGivesTheDefaultUnlessRead) {
  // Fixes the application name and the default, so the checks below vary only section and name.
  auto get = [](const wchar_t* section, const wchar_t* name) {
    return QVWin::GetSetupValue(L"Quorvane Server", section, name, L"dflt");
  };
  EXPECT_EQ(get(L"Setup", L"ServerName"), L"dflt") << "no section key";

  const std::wstring key = std::wstring(QVWin::kProductTree) + L"\\Setup";
  // Ties the two constants together: the product tree plus the section Setup must be the key that
  // the setup code uses, or the two would read different places.
  EXPECT_EQ(key, QVSetup::kSetupKey);
  CreateKey(HKEY_USERS, key);
  EXPECT_EQ(get(L"Setup", L"ServerName"), L"dflt") << "no value";
  SetStringValue(HKEY_USERS, key, L"Empty", L"");
  SetStringValue(HKEY_USERS, key, L"Name", L" text ");
  SetStringValue(HKEY_USERS, key, L"Expand", L"x", REG_EXPAND_SZ);
  SetDwordValue(HKEY_USERS, key, L"Dword", 80);
  // The same value name in a sibling section with different text shows that the section really
  // selects the key.
  SetStringValue(HKEY_USERS, std::wstring(QVWin::kProductTree) + L"\\Other", L"Name", L"other");
  EXPECT_EQ(get(L"Setup", L"Empty"), L"") << "an empty value is no default";
  EXPECT_EQ(get(L"Setup", L"Name"), L" text ");
  EXPECT_EQ(get(L"Setup", L"Expand"), L"dflt");
  EXPECT_EQ(get(L"Setup", L"Dword"), L"dflt");
  EXPECT_EQ(get(L"Other", L"Name"), L"other");
  EXPECT_EQ(QVWin::GetSetupValue(L"", L"Setup", L"Name", L"d"), L" text ")
      << "the application name plays no part";

  // Comes last, when all the values the test needs are in place.
  testsupport::MakeKeyReadOnly(HKEY_USERS, key);
  EXPECT_EQ(get(L"Setup", L"Name"), L" text ") << "read-only keys are read";
}

// ---------------------------------------------------------------------------------------
// Host lookup

const std::wstring kFirst = L"System\\CurrentControlSet\\Services\\VxD\\MSTCP";
// The fallback source. The table below expects it to be consulted when domain or host is still
// empty after kFirst. Each value read from it then replaces the earlier one, even with empty text,
// while a value that is missing or of another type leaves the earlier one standing.
const std::wstring kSecond = L"System\\ControlSet001\\Services\\Tcpip\\Parameters";

// Describes what one registry key holds before the lookup. A key that is absent, a key without
// values and a value with empty text are three different cases, hence the flag beside the null
// pointers. The type applies to both values.
struct Source {
  bool present;
  const wchar_t* domain;    // nullptr: value missing
  const wchar_t* host;
  DWORD type;
};

TEST(HostLookup, SourceTable) {
  const Source none = {false, nullptr, nullptr, REG_SZ};
  // Example for the replacing rule: the first source gives d1 and no host, so the second is read.
  // Its empty domain overwrites d1, and the result is empty for both. With the second key absent,
  // d1 stays.
  struct Case {
    const char* what;
    Source first, second;
    const wchar_t *domain, *host;
  } cases[] = {
      {"neither source", none, none, L"", L""},
      {"only the second", none, {true, L"d2", L"h2", REG_SZ}, L"d2", L"h2"},
      {"first has both, second ignored", {true, L"d1", L"h1", REG_SZ},
       {true, L"d2", L"h2", REG_SZ}, L"d1", L"h1"},
      {"first domain only, second empty domain, no host", {true, L"d1", nullptr, REG_SZ},
       {true, L"", nullptr, REG_SZ}, L"", L""},
      {"first domain only, no second", {true, L"d1", nullptr, REG_SZ}, none, L"d1", L""},
      {"first host and empty domain, second domain only", {true, L"", L"h1", REG_SZ},
       {true, L"d2", nullptr, REG_SZ}, L"d2", L"h1"},
      {"second key without values", {true, L"d1", nullptr, REG_SZ},
       {true, nullptr, nullptr, REG_SZ}, L"d1", L""},
      {"second values of another type", {true, L"d1", L"", REG_SZ},
       {true, L"d2", L"h2", REG_EXPAND_SZ}, L"d1", L""},
      {"first values of another type", {true, L"d1", L"h1", REG_EXPAND_SZ}, none, L"", L""},
      {"names returned untrimmed", {true, L" d ", L" h ", REG_SZ}, none, L" d ", L" h "},
  };
  for (const auto& c : cases) {
    // One sandbox per row, so keys created for one row cannot feed the next. This is why the test
    // does not use the fixture, whose sandbox would last for the whole table.
    testsupport::RegistrySandbox sandbox;
    // Pairs each description with its path so that one loop prepares both keys.
    const std::pair<const Source*, const std::wstring*> sources[] = {{&c.first, &kFirst},
                                                                     {&c.second, &kSecond}};
    for (const auto& s : sources) {
      if (!s.first->present) continue;
      CreateKey(HKEY_LOCAL_MACHINE, *s.second);
      // A null pointer skips the value altogether, while an empty string creates it with empty
      // text.
      if (s.first->domain)
        SetStringValue(HKEY_LOCAL_MACHINE, *s.second, L"Domain", s.first->domain, s.first->type);
      if (s.first->host)
        SetStringValue(HKEY_LOCAL_MACHINE, *s.second, L"HostName", s.first->host, s.first->type);
    }
    // Starts as junk so that the rows expecting empty names show that the lookup clears both
    // outputs itself.
    std::wstring domain = L"junk", host = L"junk";
    // The result is kTrue even when neither source exists. Callers have to look at the strings to
    // learn whether anything was found.
    EXPECT_EQ(QVSetup::GetTcpHostDomain(domain, host), QV::kTrue) << c.what;
    EXPECT_EQ(domain, c.domain) << c.what;
    EXPECT_EQ(host, c.host) << c.what;
  }
}

TEST_F(RegistryTest, HostLookupReadsReadOnlyKeys) {
  // kFirst is not created, so both names must come from the second key.
  SetStringValue(HKEY_LOCAL_MACHINE, kSecond, L"Domain", L"example.org");
  SetStringValue(HKEY_LOCAL_MACHINE, kSecond, L"HostName", L"mail");
  // Fails the lookup if it ever asks for more than read access, as RegOpen refuses full access on
  // such a key.
  testsupport::MakeKeyReadOnly(HKEY_LOCAL_MACHINE, kSecond);
  std::wstring domain, host;
  QVSetup::GetTcpHostDomain(domain, host);
  EXPECT_EQ(domain, L"example.org");
  EXPECT_EQ(host, L"mail");
}

// ---------------------------------------------------------------------------------------
// Service probe

TEST(ServiceProbe, CaseTable) {
  const std::wstring key = L"SYSTEM\\CurrentControlSet\\Services\\Quorvane";
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; the key path is
    // handed in as an argument instead.
    void (*prepare)(const std::wstring& key);
    QV::Bool16 installed;
  } cases[] = {
      {"no service key", [](const std::wstring&) {}, QV::kFalse},
      {"key without DisplayName", [](const std::wstring& k) { CreateKey(HKEY_LOCAL_MACHINE, k); },
       QV::kFalse},
      {"empty DisplayName",
       [](const std::wstring& k) { SetStringValue(HKEY_LOCAL_MACHINE, k, L"DisplayName", L""); },
       QV::kTrue},
      {"DisplayName",
       [](const std::wstring& k) {
         SetStringValue(HKEY_LOCAL_MACHINE, k, L"DisplayName", L"Quorvane Server");
       },
       QV::kTrue},
      {"REG_EXPAND_SZ DisplayName",
       [](const std::wstring& k) {
         SetStringValue(HKEY_LOCAL_MACHINE, k, L"DisplayName", L"Q", REG_EXPAND_SZ);
       },
       QV::kFalse},
      {"another service",
       [](const std::wstring& k) {
         // Creates a neighbour whose name merely begins with the service name. It must not count
         // as the service itself.
         SetStringValue(HKEY_LOCAL_MACHINE, k + L"Other", L"DisplayName", L"Q");
       },
       QV::kFalse},
      {"read-only key, as a standard user sees it",
       [](const std::wstring& k) {
         // The value has to be written before the key becomes read-only.
         SetStringValue(HKEY_LOCAL_MACHINE, k, L"DisplayName", L"Q");
         testsupport::MakeKeyReadOnly(HKEY_LOCAL_MACHINE, k);
       },
       QV::kTrue},
  };
  for (const auto& c : cases) {
    testsupport::RegistrySandbox sandbox;
    // Runs after the sandbox is up, so the service keys are created in it and not in the machine's
    // own service list.
    c.prepare(key);
    EXPECT_EQ(QVSetup::IsServiceInstalled(), c.installed) << c.what;
    // A marker that InitPaths has to overwrite. Without it, a value left by the previous row could
    // pass for a fresh result.
    QV::ServiceInstalled = 7;
    // Called while the row's sandbox is still alive, so it probes the same keys as the direct call
    // above and must reach the same answer.
    QV::InitPaths();
    EXPECT_EQ(QV::ServiceInstalled, c.installed) << c.what;
  }
  // The global outlives this test, so it is put back for the tests that run later in the same
  // process.
  QV::ServiceInstalled = QV::kFalse;
}

}  // namespace
