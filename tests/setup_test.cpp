// The setup record: number reading, the codebase rule, load and save against the real,
// isolated registry, and the change marker.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "settings/QV.h"
#include "settings/QVSetup.h"
#include "support/Files.h"
#include "support/Registry.h"

namespace {

using QVSetup::SetupInfo;

// ---------------------------------------------------------------------------------------
// Number reading

TEST(ReadNumber, SixteenBit) {
  // The rule behind the table: spaces around the number are dropped, one sign may lead, and
  // decimal digits must fill the rest, or the result is 0. A tab is not such a space. Range is
  // judged on the value and not on the text's length, so 25 behind a long row of zeros is still 25
  // while 32768 gives 0. A result of 0 therefore cannot tell "0" from bad input.
  struct Case {
    const wchar_t* text;
    std::int16_t value;
  } cases[] = {
      {L"80", 80},       {L"080", 80},       {L"  8080  ", 8080}, {L"+81", 81},
      {L"-1", -1},       {L"0", 0},          {L"-0", 0},          {L"32767", 32767},
      {L"-32768", -32768}, {L"32768", 0},    {L"-32769", 0},      {L"99999", 0},
      {L"000000000000000000000025", 25},     {L"99999999999999999999999", 0},
      {L"", 0},          {L"   ", 0},        {L"abc", 0},         {L"8o", 0},
      {L"8 0", 0},       {L"+", 0},          {L"-", 0},           {L"--1", 0},
      {L"\t81", 0},      {L"81\t", 0},       {L"1e2", 0},         {L"0x50", 0},
      {L"81.0", 0},      {L"1,000", 0},      {L"\uFF18\uFF10", 0},  // full-width digits
  };
  for (const auto& c : cases)
    EXPECT_EQ(QVSetup::ReadNumber16(c.text), c.value) << "\"" << QV::ToAnsi(c.text) << "\"";
}

TEST(ReadNumber, ThirtyTwoBit) {
  // Out of range gives 0 rather than a wrapped value: 4294967297 is 2^32 + 1 and would come out as
  // 1 if the upper bits were just cut off. The minimum is spelled -2147483647 - 1 because
  // 2147483648 by itself does not fit a 32-bit int.
  struct Case {
    const wchar_t* text;
    std::int32_t value;
  } cases[] = {
      {L"12", 12},
      {L" 70000 ", 70000},
      {L"2147483647", 2147483647},
      {L"-2147483648", -2147483647 - 1},
      {L"2147483648", 0},
      {L"-2147483649", 0},
      {L"4294967297", 0},
      {L"-5", -5},
      {L"x", 0},
      {L"", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QVSetup::ReadNumber32(c.text), c.value) << "\"" << QV::ToAnsi(c.text) << "\"";
}

TEST(CodeBaseRule, JoinsTheHostPartUnchanged) {
  EXPECT_EQ(QVSetup::MakeCodeBaseURL(L"mail.example.org"), L"http://mail.example.org/QVDocs");
  EXPECT_EQ(QVSetup::MakeCodeBaseURL(L"host:8080"), L"http://host:8080/QVDocs");
  EXPECT_EQ(QVSetup::MakeCodeBaseURL(L""), L"http:///QVDocs");
  EXPECT_EQ(QVSetup::MakeCodeBaseURL(L" a b "), L"http:// a b /QVDocs");
}

TEST(DefaultAlternateServer, IsAnHttpDownloadsAddress) {
  const std::wstring d = QVSetup::DefaultAlternateServer;
  // rfind with start position 0 can match at the very beginning and nowhere else, which makes this
  // a "starts with" test.
  EXPECT_EQ(d.rfind(L"http://", 0), 0u);
  EXPECT_GT(d.size(), 7u + 10u);
  EXPECT_EQ(d.substr(d.size() - 10), L"/downloads");
}

// ---------------------------------------------------------------------------------------
// Load and save

std::string Describe(const SetupInfo& s) {
  // Two records are compared through this text, so one failure message shows both in full. A field
  // left out here would go unnoticed by the tests that compare this way, so a new field of the
  // record belongs here too.
  std::ostringstream o;
  o << "Port=" << s.Port << " SmtpPort=" << s.SmtpPort << " ServerName=" << QV::ToAnsi(s.ServerName)
    << " SmtpServerName=" << QV::ToAnsi(s.SmtpServerName) << " AliasPath=" << QV::ToAnsi(s.AliasPath)
    << " AdminEmail=" << QV::ToAnsi(s.AdminEmail) << " RootPassword=" << QV::ToAnsi(s.RootPassword)
    << " AlternateServer=" << QV::ToAnsi(s.AlternateServer)
    << " JavaCodebase=" << QV::ToAnsi(s.JavaCodebase) << " MaxBounced=" << s.MaxBounced
    << " LastMember=" << s.LastMember << " LastGroup=" << s.LastGroup;
  return o.str();
}

using testsupport::ReadBytes;

const std::wstring kTcp = L"System\\ControlSet001\\Services\\Tcpip\\Parameters";

// GoogleTest builds a new fixture object for each test, so the sandbox is in place before SetUp
// runs and goes away after TearDown. Tests thus share neither registry values nor a program
// folder.
class SetupStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // AppPath is global state that the setup code reads: it is the default alias path and the
    // folder of the marker file. It has to be set before marker_ is built from it and before a
    // test loads or saves.
    QV::AppPath = testsupport::FreshFolder(L"qv-setup-");
    marker_ = QV::AppPath + L"\\qvs.set";
  }
  void TearDown() override {
    // The folder is removed first because clearing AppPath loses its name.
    testsupport::RemoveFolder(QV::AppPath);
    QV::AppPath.clear();
  }
  static void Names(const wchar_t* host, const wchar_t* domain) {
    testsupport::SetStringValue(HKEY_LOCAL_MACHINE, kTcp, L"HostName", host);
    testsupport::SetStringValue(HKEY_LOCAL_MACHINE, kTcp, L"Domain", domain);
  }
  // The text is written under whatever type is passed, which lets a test store a string under a
  // wrong type. The setup key is created if need be; the read-only tests rely on that, as they
  // call this without creating the key first.
  static void Store(const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
    testsupport::SetStringValue(HKEY_USERS, QVSetup::kSetupKey, name, text, type);
  }
  // Gives the raw bytes with the closing null, so the expected strings must include it: "srv" is
  // compared as four bytes. A missing value or another type comes back as a readable text in angle
  // brackets, which then shows up in the failed comparison.
  static std::string Stored(const wchar_t* name) {
    const auto raw = testsupport::GetRawValue(HKEY_USERS, QVSetup::kSetupKey, name);
    if (!raw.found) return "<missing>";
    if (raw.type != REG_SZ) return "<type " + std::to_string(raw.type) + ">";
    return raw.bytes;
  }
  // The record that a load gives with no stored value and these TCP/IP names.
  SetupInfo Defaults(const std::wstring& serverName) const {
    // Fields not assigned below, such as the password and the two counters, keep the values a new
    // SetupInfo starts with, so those count as their load defaults.
    SetupInfo s;
    s.Port = 80;
    s.SmtpPort = 25;
    s.ServerName = serverName;
    s.AliasPath = QV::AppPath;
    s.AlternateServer = QVSetup::DefaultAlternateServer;
    // No port appears here because 80 is left out of the derived address. A case that changes the
    // port or the server name has to change this field as well.
    s.JavaCodebase = L"http://" + serverName + L"/QVDocs";
    s.MaxBounced = 100;
    return s;
  }
  std::vector<std::string> MarkerLines() const {
    return testsupport::CrLfLines(ReadBytes(marker_));
  }

  testsupport::RegistrySandbox sandbox_;
  std::wstring marker_;
};

TEST_F(SetupStoreTest, NoSetupKeyGivesTheWholeDefaultRecord) {
  Names(L"mail", L"example.org");
  SetupInfo setup;
  // Every field gets a value unlike its default, so a load that skipped one instead of resetting
  // it would leave a visible difference.
  setup.Port = 1;
  setup.SmtpPort = 2;
  setup.ServerName = setup.SmtpServerName = setup.AliasPath = setup.AdminEmail =
      setup.RootPassword = setup.AlternateServer = setup.JavaCodebase = L"old";
  setup.MaxBounced = 3;
  setup.LastMember = 4;
  setup.LastGroup = 5;
  QVSetup::LoadSetup(setup);
  EXPECT_EQ(Describe(setup), Describe(Defaults(L"mail.example.org")));
  EXPECT_EQ(setup.JavaCodebase, L"http://mail.example.org/QVDocs");
}

TEST_F(SetupStoreTest, DerivedHostNameJoinsWhateverTheNamesAre) {
  struct Case {
    const wchar_t *host, *domain, *serverName, *codebase;
  } cases[] = {
      {L"mail", L"example.org", L"mail.example.org", L"http://mail.example.org/QVDocs"},
      {L"mail", L"", L"mail.", L"http://mail./QVDocs"},
      {L"", L"example.org", L".example.org", L"http://.example.org/QVDocs"},
      {L"", L"", L".", L"http://./QVDocs"},
  };
  // Both names are overwritten on each round, so nothing carries over. The dot is put in even when
  // one side is empty: "mail" and "" give "mail.", and two empty names give ".".
  for (const auto& c : cases) {
    Names(c.host, c.domain);
    SetupInfo setup;
    QVSetup::LoadSetup(setup);
    EXPECT_EQ(setup.ServerName, c.serverName);
    EXPECT_EQ(setup.JavaCodebase, c.codebase);
  }
  // Neither TCP/IP source at all.
  testsupport::DeleteKey(HKEY_LOCAL_MACHINE, L"System");
  Store(L"Port Number", L"8080");
  SetupInfo setup;
  QVSetup::LoadSetup(setup);
  EXPECT_EQ(setup.ServerName, L".");
  EXPECT_EQ(setup.JavaCodebase, L"http://.:8080/QVDocs");
}

// Each case stores a few values in an otherwise empty setup key; the rest of the record is
// the default one (host "mail", domain "example.org").
TEST_F(SetupStoreTest, LoadRules) {
  struct Value {
    const wchar_t* name;
    const wchar_t* text;
    DWORD type;
  };
  // Each case starts from the default record and lets expect change it. An empty function says
  // that the stored values leave the record at its defaults, whether they were refused or merely
  // equal them, as "080" does.
  struct Case {
    const char* what;
    std::vector<Value> stored;
    std::function<void(SetupInfo&)> expect;  // changes from the default record
  };
  const std::wstring dflt = QVSetup::DefaultAlternateServer;
  // Example of a refused value: "65535" does not fit 16 signed bits, so it reads as 0, and a port
  // that is not above 0 falls back to 80. The codebase then carries no port either.
  const Case cases[] = {
      {"empty key", {}, [](SetupInfo&) {}},
      {"port 0", {{L"Port Number", L"0", REG_SZ}}, [](SetupInfo&) {}},
      {"port negative", {{L"Port Number", L"-8080", REG_SZ}}, [](SetupInfo&) {}},
      {"port too large", {{L"Port Number", L"32768", REG_SZ}}, [](SetupInfo&) {}},
      {"port 65535", {{L"Port Number", L"65535", REG_SZ}}, [](SetupInfo&) {}},
      {"port letters", {{L"Port Number", L"http", REG_SZ}}, [](SetupInfo&) {}},
      {"port empty", {{L"Port Number", L"", REG_SZ}}, [](SetupInfo&) {}},
      {"port blanks only", {{L"Port Number", L"    ", REG_SZ}}, [](SetupInfo&) {}},
      {"port as DWORD", {{L"Port Number", L"8080", REG_DWORD}}, [](SetupInfo&) {}},
      {"port 080", {{L"Port Number", L"080", REG_SZ}}, [](SetupInfo&) {}},
      {"port with blanks around",
       {{L"Port Number", L"  8080 ", REG_SZ}},
       [](SetupInfo& s) {
         // Port and codebase change together: with no codebase stored, the address is derived from
         // the port that was accepted.
         s.Port = 8080;
         s.JavaCodebase = L"http://mail.example.org:8080/QVDocs";
       }},
      {"port 32767",
       {{L"Port Number", L"32767", REG_SZ}},
       [](SetupInfo& s) {
         s.Port = 32767;
         s.JavaCodebase = L"http://mail.example.org:32767/QVDocs";
       }},
      {"stored codebase kept whatever the port",
       {{L"Port Number", L"8080", REG_SZ}, {L"Java Codebase", L" http://other:81/QVDocs ", REG_SZ}},
       [](SetupInfo& s) {
         // A stored codebase is trimmed and otherwise taken as it is, so its 81 stays although the
         // port is 8080.
         s.Port = 8080;
         s.JavaCodebase = L"http://other:81/QVDocs";
       }},
      {"smtp port", {{L"SMTP Port Number", L"2525", REG_SZ}}, [](SetupInfo& s) { s.SmtpPort = 2525; }},
      {"smtp port 0", {{L"SMTP Port Number", L"0", REG_SZ}}, [](SetupInfo&) {}},
      {"smtp port negative", {{L"SMTP Port Number", L"-25", REG_SZ}}, [](SetupInfo&) {}},
      {"smtp port letters", {{L"SMTP Port Number", L"smtp", REG_SZ}}, [](SetupInfo&) {}},
      {"MaxBounced 0, as the dialog saves it", {{L"MaxBounced", L"0", REG_SZ}}, [](SetupInfo&) {}},
      {"MaxBounced negative", {{L"MaxBounced", L"-3", REG_SZ}}, [](SetupInfo&) {}},
      {"MaxBounced 5", {{L"MaxBounced", L"5", REG_SZ}}, [](SetupInfo& s) { s.MaxBounced = 5; }},
      {"LastMember negative", {{L"LastMember", L"-1", REG_SZ}}, [](SetupInfo&) {}},
      {"LastMember beyond 32 bits", {{L"LastMember", L"4294967297", REG_SZ}}, [](SetupInfo&) {}},
      {"LastMember just beyond", {{L"LastMember", L"2147483648", REG_SZ}}, [](SetupInfo&) {}},
      {"LastMember largest",
       {{L"LastMember", L"2147483647", REG_SZ}},
       [](SetupInfo& s) { s.LastMember = 2147483647; }},
      {"LastMember and LastGroup",
       {{L"LastMember", L" 12 ", REG_SZ}, {L"LastGroup", L"70000", REG_SZ}},
       [](SetupInfo& s) {
         // 70000 is beyond 16 bits, so the counters must go through the 32-bit reading, unlike the
         // ports.
         s.LastMember = 12;
         s.LastGroup = 70000;
       }},
      {"LastGroup negative", {{L"LastGroup", L"-70000", REG_SZ}}, [](SetupInfo&) {}},
      {"server name trimmed",
       {{L"ServerName", L"  srv  ", REG_SZ}},
       [](SetupInfo& s) {
         // Trimming comes before the derivation, otherwise the blanks would end up inside the
         // codebase.
         s.ServerName = L"srv";
         s.JavaCodebase = L"http://srv/QVDocs";
       }},
      {"server name of blanks only", {{L"ServerName", L"     ", REG_SZ}}, [](SetupInfo&) {}},
      {"server name with tabs kept",
       {{L"ServerName", L"\tsrv", REG_SZ}},
       [](SetupInfo& s) {
         // Just spaces are trimmed; the tab stays in the name and passes from there into the
         // derived address.
         s.ServerName = L"\tsrv";
         s.JavaCodebase = L"http://\tsrv/QVDocs";
       }},
      {"smarthosts equal to the stored host name",
       {{L"ServerName", L"srv", REG_SZ}, {L"SmtpServerName", L" srv ", REG_SZ}},
       [](SetupInfo& s) {
         // SmtpServerName is not set here on purpose: once trimmed, " srv " equals the host name
         // and is dropped. The comparison is exact and covers the whole text, so another letter
         // case or a list that merely contains the host name is kept, as the cases further down
         // show.
         s.ServerName = L"srv";
         s.JavaCodebase = L"http://srv/QVDocs";
       }},
      {"smarthosts equal to the derived host name",
       {{L"SmtpServerName", L"mail.example.org", REG_SZ}},
       [](SetupInfo&) {}},
      {"smarthosts equal but for letter case",
       {{L"SmtpServerName", L"MAIL.example.org", REG_SZ}},
       [](SetupInfo& s) { s.SmtpServerName = L"MAIL.example.org"; }},
      {"host name one of several smarthosts",
       {{L"SmtpServerName", L"mail.example.org;relay:25", REG_SZ}},
       [](SetupInfo& s) { s.SmtpServerName = L"mail.example.org;relay:25"; }},
      {"alias path", {{L"Alias Path", L" C:\\web ", REG_SZ}}, [](SetupInfo& s) { s.AliasPath = L"C:\\web"; }},
      {"alias path empty", {{L"Alias Path", L"", REG_SZ}}, [](SetupInfo&) {}},
      {"admin address and password trimmed",
       {{L"Admin Email Address", L" a@b.c ", REG_SZ}, {L"Root Password", L" \u00E0x\u00E0 ", REG_SZ}},
       [](SetupInfo& s) {
         // The password is trimmed at its ends like the other texts and is not unscrambled by the
         // load.
         s.AdminEmail = L"a@b.c";
         s.RootPassword = L"\u00E0x\u00E0";
       }},
      {"password of blanks only", {{L"Root Password", L"        ", REG_SZ}}, [](SetupInfo&) {}},
      {"alternate server", {{L"Alternate Server", L"http://alt/dl", REG_SZ}},
       [](SetupInfo& s) { s.AlternateServer = L"http://alt/dl"; }},
      {"alternate server empty", {{L"Alternate Server", L"", REG_SZ}}, [](SetupInfo&) {}},
      {"alternate server blanks", {{L"Alternate Server", L"  ", REG_SZ}}, [](SetupInfo&) {}},
      {"alternate server of another type",
       {{L"Alternate Server", L"http://alt", REG_EXPAND_SZ}},
       [](SetupInfo&) {}},
  };
  Names(L"mail", L"example.org");
  for (const auto& c : cases) {
    // Deleting and recreating the key clears the previous case's values. The TCP/IP names live
    // under another root and stay in force for all cases.
    testsupport::DeleteKey(HKEY_USERS, QVSetup::kSetupKey);
    testsupport::CreateKey(HKEY_USERS, QVSetup::kSetupKey);
    for (const auto& v : c.stored) {
      // The text is turned into a genuine DWORD of 8080, a usable port number, so the expected
      // default shows that the load goes by the value's type and does not convert it.
      if (v.type == REG_DWORD)
        testsupport::SetDwordValue(HKEY_USERS, QVSetup::kSetupKey, v.name,
                                   static_cast<DWORD>(QVSetup::ReadNumber32(v.text)));
      else
        Store(v.name, v.text, v.type);
    }
    SetupInfo expected = Defaults(L"mail.example.org");
    c.expect(expected);
    SetupInfo setup;
    QVSetup::LoadSetup(setup);
    EXPECT_EQ(Describe(setup), Describe(expected)) << c.what;
  }
}

TEST_F(SetupStoreTest, ReadOnlySetupKeyIsStillRead) {
  Names(L"mail", L"example.org");
  Store(L"ServerName", L"srv");
  Store(L"Port Number", L"81");
  // Reading has to work without write access: a load that asked for more would be refused here and
  // end up with the defaults instead of "srv" and 81.
  testsupport::MakeKeyReadOnly(HKEY_USERS, QVSetup::kSetupKey);
  SetupInfo setup;
  QVSetup::LoadSetup(setup);
  EXPECT_EQ(setup.ServerName, L"srv");
  EXPECT_EQ(setup.Port, 81);
  EXPECT_EQ(setup.JavaCodebase, L"http://srv:81/QVDocs");
}

// Holds values that a load would replace, such as SMTP port -5, MaxBounced 0 and an empty
// alternate server, to show that a save writes them unchecked. The counters 99 and 98 differ from
// those the tests store, so a save that wrote them would be noticed.
SetupInfo Filled() {
  SetupInfo s;
  s.Port = 8080;
  s.SmtpPort = -5;
  s.ServerName = L"srv";
  s.SmtpServerName = L"relay:25;other";
  s.AliasPath = L"C:\\Gr\u00FC\u00DFe";
  s.AdminEmail = L"";
  // The record carries the password in scrambled form; neither save nor load converts it, so
  // whoever fills or shows the record has to.
  s.RootPassword = QV::ScramblePassword(L"secret1");
  s.AlternateServer = L"";
  s.JavaCodebase = L"http://srv:8080/QVDocs";
  s.MaxBounced = 0;
  s.LastMember = 99;
  s.LastGroup = 98;
  return s;
}

TEST_F(SetupStoreTest, SaveWritesTenStringsAndAMarkerLine) {
  testsupport::CreateKey(HKEY_USERS, QVSetup::kSetupKey);
  Store(L"LastMember", L"41");
  Store(L"Port Number", L"1", REG_DWORD);  // replaced by a string

  // The clock may move on during the save, so the marker line may match the stamp taken before or
  // the one taken after.
  const std::wstring before = QV::NowStamp();
  EXPECT_TRUE(QVSetup::SaveSetup(Filled()));
  const std::wstring after = QV::NowStamp();

  const std::string password = QV::ToAnsi(QV::ScramblePassword(L"secret1"));
  // The lengths are given because a std::string made from a bare literal would stop at the first
  // null; they count that null, so "8080" has 5. The literal with \xDF is split since the
  // following "e" would otherwise be read as a further hex digit.
  const std::pair<const wchar_t*, std::string> expected[] = {
      {L"ServerName", std::string("srv\0", 4)},
      {L"SmtpServerName", std::string("relay:25;other\0", 15)},
      {L"Alias Path", std::string("C:\\Gr\xFC\xDF" "e\0", 9)},
      {L"Admin Email Address", std::string("\0", 1)},
      {L"Root Password", password + '\0'},
      {L"Alternate Server", std::string("\0", 1)},
      {L"Java Codebase", std::string("http://srv:8080/QVDocs\0", 23)},
      {L"Port Number", std::string("8080\0", 5)},
      {L"SMTP Port Number", std::string("-5\0", 3)},
      {L"MaxBounced", std::string("0\0", 2)},
      {L"LastMember", std::string("41\0", 3)},
  };
  for (const auto& e : expected) EXPECT_EQ(Stored(e.first), e.second) << QV::ToAnsi(e.first);
  auto names = testsupport::ValueNames(HKEY_USERS, QVSetup::kSetupKey);
  std::sort(names.begin(), names.end());
  // Ten values written by the save plus the LastMember stored beforehand make 11; a written
  // LastGroup would make it 12.
  EXPECT_EQ(names.size(), 11u) << "LastGroup not written";

  const auto lines = MarkerLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0] == QV::ToAnsi(before) || lines[0] == QV::ToAnsi(after)) << lines[0];
}

TEST_F(SetupStoreTest, EverySaveAppendsOneLineAndLeavesTheCounters) {
  testsupport::CreateKey(HKEY_USERS, QVSetup::kSetupKey);
  Store(L"LastMember", L"41");
  Store(L"LastGroup", L"7");
  testsupport::WriteBytes(marker_, "earlier\r\n");
  EXPECT_TRUE(QVSetup::SaveSetup(Filled()));
  EXPECT_TRUE(QVSetup::SaveSetup(Filled()));
  const auto lines = MarkerLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier");
  // The line splitter puts this mark on a line that lacks its ending, so its absence shows that
  // each save closed its own line.
  EXPECT_EQ(lines[1].find("<no CR LF>"), std::string::npos);
  EXPECT_EQ(lines[2].find("<no CR LF>"), std::string::npos);
  EXPECT_EQ(Stored(L"LastMember"), std::string("41\0", 3));
  EXPECT_EQ(Stored(L"LastGroup"), std::string("7\0", 2));
}

TEST_F(SetupStoreTest, SaveWithoutTheKeyStoresNothing) {
  // The save opens an existing key and does not create one. The marker is tied to stored values,
  // so a failed save must not announce a change.
  EXPECT_FALSE(QVSetup::SaveSetup(Filled()));
  EXPECT_FALSE(testsupport::KeyExists(HKEY_USERS, QVSetup::kSetupKey)) << "never created";
  EXPECT_EQ(GetFileAttributesW(marker_.c_str()), INVALID_FILE_ATTRIBUTES) << "no marker";
}

TEST_F(SetupStoreTest, SaveToAReadOnlyKeyStoresNothing) {
  Store(L"ServerName", L"before");
  testsupport::MakeKeyReadOnly(HKEY_USERS, QVSetup::kSetupKey);
  EXPECT_FALSE(QVSetup::SaveSetup(Filled()));
  EXPECT_EQ(Stored(L"ServerName"), std::string("before\0", 7));
  // One value, still the old one, shows that the refused save left no partial record behind.
  EXPECT_EQ(testsupport::ValueNames(HKEY_USERS, QVSetup::kSetupKey).size(), 1u);
  EXPECT_EQ(GetFileAttributesW(marker_.c_str()), INVALID_FILE_ATTRIBUTES) << "no marker";
}

TEST_F(SetupStoreTest, MarkerThatCannotBeWrittenLeavesTheValuesStored) {
  testsupport::CreateKey(HKEY_USERS, QVSetup::kSetupKey);
  testsupport::WriteBytes(marker_, "earlier\r\n");
  // Share mode 0 makes other attempts to open the file fail until the handle is closed, so the
  // save cannot append its line. It still returns true: the result speaks for the registry values,
  // not for the marker.
  HANDLE held = CreateFileW(marker_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);  // shared with nobody
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(QVSetup::SaveSetup(Filled()));
  // Must come before ReadBytes, which the same exclusive handle would keep out.
  CloseHandle(held);
  EXPECT_EQ(Stored(L"ServerName"), std::string("srv\0", 4));
  EXPECT_EQ(ReadBytes(marker_), "earlier\r\n");
}

// What the setup dialog saves comes back with the store's rules applied.
TEST_F(SetupStoreTest, SavedRecordLoadsBack) {
  Names(L"mail", L"example.org");
  testsupport::CreateKey(HKEY_USERS, QVSetup::kSetupKey);
  Store(L"LastMember", L"41");
  SetupInfo saved = Filled();
  // The -5 from Filled would load as the default 25; setting it beforehand lets this field come
  // back unchanged.
  saved.SmtpPort = 25;
  ASSERT_TRUE(QVSetup::SaveSetup(saved));
  SetupInfo loaded;
  QVSetup::LoadSetup(loaded);
  SetupInfo expected = saved;
  expected.AlternateServer = QVSetup::DefaultAlternateServer;  // saved empty
  expected.MaxBounced = 100;                                   // saved as 0
  // The counters come from the registry and not from the saved record: 41 was stored above, and
  // LastGroup has no value, so it loads as 0.
  expected.LastMember = 41;
  expected.LastGroup = 0;
  EXPECT_EQ(Describe(loaded), Describe(expected));
  EXPECT_EQ(QV::UnscramblePassword(loaded.RootPassword), L"secret1");
}

}  // namespace
