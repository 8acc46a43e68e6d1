// OK in the setup dialog: the ordered checks with their real warning boxes, resets and
// focus; the save as the registry, the marker, the main window and the shortcut show it; a
// save that does not reach the registry; and the plain rules behind the checks.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fsetup_helpers.h"

namespace {

using namespace fst;

// ---------------------------------------------------------------------------------------
// The plain rules

TEST(SetupRules, WholeNumberConversion) {
  // In the rows that fail, value is only a filler, because the test compares the number only when
  // the conversion reports success.
  struct Case {
    const wchar_t* text;
    bool ok;
    std::int16_t value;
  };
  // The bounds are those of a signed 16-bit number: 32767 and -32768 convert, 32768 and -32769 do
  // not. Leading zeros never make a number too long, so 21 digits ending in 25 still give 25. The
  // whole text must be a number: a blank on either side, a lone sign, the letter O in "8O" or a
  // decimal point refuses it.
  const Case cases[] = {
      {L"80", true, 80},         {L"0080", true, 80},        {L"1", true, 1},
      {L"0", true, 0},           {L"32767", true, 32767},    {L"32768", false, 0},
      {L"-1", true, -1},         {L"-32768", true, -32768},  {L"-32769", false, 0},
      {L"+7", true, 7},          {L"000000000000000000025", true, 25},
      {L"99999999999999999999", false, 0},                   {L"", false, 0},
      {L"+", false, 0},          {L"-", false, 0},           {L"8O", false, 0},
      {L" 80", false, 0},        {L"80 ", false, 0},         {L"1e2", false, 0},
      {L"8.0", false, 0},        {L"0x50", false, 0},        {L"8:0", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QV::ToAnsi(c.text));
    // Starts at a number that no row expects, so a conversion that reports success without writing
    // its result is caught.
    std::int16_t value = 12345;
    EXPECT_EQ(SMMain::ToWhole16(c.text, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(SetupRules, PortBoxNumericValue) {
  struct Case {
    const wchar_t* text;
    double value;
  };
  // Unlike the strict 16-bit conversion, this reads as much of a number as the text starts with
  // and ignores the rest: "99999x" is 99999, "8O" with a letter O is 8, and "1e" is 1 because the
  // exponent has no digits. Leading blanks are skipped, and text with no number at its start gives
  // 0. The result is not held to 16 bits, so 32768 comes back whole.
  const Case cases[] = {
      {L"", 0},           {L"   ", 0},        {L"80", 80},         {L"080", 80},
      {L"00080", 80},     {L"  42", 42},      {L"32767", 32767},   {L"32768", 32768},
      {L"99999", 99999},  {L"1e5", 100000},   {L"99999x", 99999},  {L"abc", 0},
      {L"x80", 0},        {L"8O", 8},         {L"8 0", 8},         {L"-5", -5},
      {L"+12", 12},       {L"3.5", 3.5},      {L".5", 0.5},        {L"1e", 1},
      {L"1e+2", 100},     {L"2E-1", 0.2},     {L"0x50", 0},        {L"+", 0},
      {L"-", 0},          {L".", 0},          {L"1e9999", HUGE_VAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QV::ToAnsi(c.text));
    // The comparison allows for rounding, which 2E-1 against 0.2 may need, and it takes two
    // infinities as equal, which the 1e9999 row relies on.
    EXPECT_DOUBLE_EQ(SMMain::PortValue(c.text), c.value);
  }
}

TEST(SetupRules, HostNameWithAPort) {
  struct Case {
    const wchar_t* host;
    std::int16_t port;
    bool agrees;
    const wchar_t* part;
  };
  // A host without a colon agrees with the port. Otherwise everything after the first colon must
  // be a whole number equal to the port, so "080" agrees with 80 while "80:1", " 80" and an empty
  // port do not. The host part is the text before the first colon, and it is returned even when
  // the ports disagree.
  const Case cases[] = {
      {L"www.x", 80, true, L"www.x"},        {L"www.x:80", 80, true, L"www.x"},
      {L"www.x:080", 80, true, L"www.x"},    {L"www.x:8080", 8080, true, L"www.x"},
      {L"www.x:81", 80, false, L"www.x"},    {L"www.x:", 80, false, L"www.x"},
      {L"www.x:abc", 80, false, L"www.x"},   {L"www.x:80:1", 80, false, L"www.x"},
      {L"www.x: 80", 80, false, L"www.x"},   {L":80", 80, true, L""},
      {L":", 80, false, L""},                {L"a:32767", 32767, true, L"a"},
      {L"a:-80", 80, false, L"a"},           {L"a:0", 1, false, L"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QV::ToAnsi(c.host));
    EXPECT_EQ(SMMain::HostPortAgrees(c.host, c.port), c.agrees);
    EXPECT_EQ(SMMain::HostPart(c.host), c.part);
  }
}

TEST(SetupRules, SmarthostEntryNamingThisServer) {
  struct Case {
    const wchar_t* smarthosts;
    const wchar_t* host;
    std::int16_t smtpPort;
    bool names;
  };
  const Case cases[] = {
      {L"www.x", L"www.x", 25, true},
      {L"www.x", L"www.x", 2525, false},
      {L"www.x:2525", L"www.x", 2525, true},
      {L"www.x:2525", L"www.x", 25, false},
      {L"www.x:25", L"www.x", 25, true},
      {L"www.x:0025", L"www.x", 25, true},
      {L"www.x:abc", L"www.x", 25, true},    // an unreadable port is 25
      {L"www.x:abc", L"www.x", 2525, false},
      {L"www.x:", L"www.x", 25, true},
      {L"www.x:25:1", L"www.x", 25, true},
      {L"WWW.x", L"www.x", 25, false},       // letter case counts
      {L" www.x", L"www.x", 25, false},      // entries are not trimmed
      {L"www.x ", L"www.x", 25, false},
      {L"a;www.x", L"www.x", 25, true},
      {L"a; www.x", L"www.x", 25, false},
      {L"www.x;", L"www.x", 25, true},
      {L"a;b:26;www.x:26", L"www.x", 26, true},
      {L"a:25;b", L"www.x", 25, false},
      {L";;;", L"www.x", 25, false},
      {L";;;", L"", 25, true},               // empty entries name an empty host
      {L"mail", L"www.x", 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QV::ToAnsi(std::wstring(c.smarthosts) + L" / " + c.host + L" / " +
                            std::to_wstring(c.smtpPort)));
    EXPECT_EQ(SMMain::NamesThisServer(c.smarthosts, c.host, c.smtpPort), c.names);
  }
}

TEST(SetupRules, PasswordCharacterCodes) {
  struct Case {
    const wchar_t* password;
    bool valid;
  };
  // Valid characters have the codes 33 to 126; "!" and "~" are the two ends, and 31, 32 and 127
  // lie just outside. An empty password passes here, since the dialog has a separate rule for a
  // missing one.
  const Case cases[] = {
      {L"abcde", true},    {L"!~", true},        {L"A1b2C3d4", true},  {L"", true},
      {L"ab cd", false},   {L"ab\tcd", false},   {L"\x1F", false},     {L"\x7F", false},
      {L"\u00E9", false},  {L"\u20AC", false},   {L"abc\u00A0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QV::ToAnsi(c.password));
    EXPECT_EQ(SMMain::PasswordCodesValid(c.password), c.valid);
  }
}

// ---------------------------------------------------------------------------------------
// OK in the dialog

class SetupOkTest : public SetupDialogTest {
 protected:
  // The base class goes first, because it unloads a dialog left open and sets up the isolated
  // registry. The caption and the shortcut then get known contents, so a later check can tell
  // whether OK touched either of them.
  void SetUp() override {
    SetupDialogTest::SetUp();
    FMain::ServerURL.SetCaption(L"http://before");
    wt::WriteBytes(SMMain::LoginShortcut, kShortcut);
  }
  // The base class unloads the dialog before the caption is put back and the shortcut deleted, so
  // nothing is still open that uses them. Both outlive a single test and would otherwise carry
  // over into the next one.
  void TearDown() override {
    SetupDialogTest::TearDown();
    FMain::ServerURL.SetCaption(L"Please wait...");
    DeleteFileW(SMMain::LoginShortcut.c_str());
  }

  // What the main window and the shortcut show before any save.
  static constexpr const char* kShortcut = "[InternetShortcut]\r\nURL=http://before/\r\n";
  // True only while both places that show the address are untouched. The shortcut is compared byte
  // for byte, so even a rewrite with other line ends would count as a change.
  bool MainAsBefore() {
    return FMain::ServerURL.Caption() == L"http://before" &&
           wt::ReadBytes(SMMain::LoginShortcut) == kShortcut;
  }
};

// One way to make a single rule fail. The box is held by pointer to the dialog's control object,
// which is there before the dialog is loaded, so the table can be built once and used across many
// openings.
struct Fault {
  const char* name;
  std::function<void()> store;  // changes to the standard setup before the load, or null
  std::function<void()> edit;   // edits of the boxes after the load
  const wchar_t* message;
  tk::TextBox* box;             // reset, then focused
  // The text expected in the box after the warning. For rule 6 it is the refused text itself,
  // because that rule moves the focus but leaves the entry alone.
  std::wstring reset;
  std::function<void()> more;   // further checks afterwards, or null
};

// The numbers follow the order in which OK applies the rules, and the tests with several faults
// depend on that order.
const wchar_t* const kRule1 = L"A positive non-zero port number is required.";
const wchar_t* const kRule2 = L"A positive non-zero port integer number is required.";
const wchar_t* const kRule3 = L"Host Name is required.";
const wchar_t* const kRule4 = L"Host Name is not consistent with the HTTP Port number.";
const wchar_t* const kRule5 = L"(SMTP) Mail Server is required.";
const wchar_t* const kRule6 = L"(SMTP) Mail Server can not be same as the Host Name.";
const wchar_t* const kRule7 = L"A valid email address for the administrator is required.";
const wchar_t* const kRule8 = L"Path Alias is required.";
const wchar_t* const kRule9 = L"CodeBase URL is required.";
const wchar_t* const kRule10 = L"Admin password is required.";
// The same message also answers a password that is too long: the table below expects it for nine
// characters as well as for four.
const wchar_t* const kRule11 = L"Admin password should be at least 5 characters long.";
// This message covers every character outside the valid codes, so a tab or character 127 brings it
// up just as a blank does.
const wchar_t* const kRule12 = L"Password can not contain space characters.";
const wchar_t* const kRule13 = L"Password must be verified.";
const wchar_t* const kRule14 = L"The password and verification do not match.";

// A new password typed into both boxes.
void NewPassword(const std::wstring& password, const std::wstring& verify) {
  // Both boxes receive character messages, as from the keyboard, instead of having their text set
  // directly. An empty argument becomes a Backspace over the selected text.
  TypeOver(FSetup::TextRoot, password);
  TypeOver(FSetup::TextVerify, verify);
}

void StorePassword(const std::wstring& plain) {
  const std::wstring stored = QV::ScramblePassword(plain);
  // Checks that the password survives scrambling and back, so that the dialog really loads the
  // text under test. A failure here leaves only this helper, before the store, and the calling
  // test goes on with the password that was there.
  ASSERT_EQ(QV::UnscramblePassword(stored), plain);
  Store(L"Root Password", stored);
}

}  // namespace

// Each row starts from a valid setup, breaks one thing and clicks OK. It then checks the warning,
// the reset and the focus, and also that nothing was saved or shown outside the dialog.
TEST_F(SetupOkTest, EachRuleFailingAloneWarnsResetsAndFocusesItsBox) {
  using namespace FSetup;
  // The codebase expected when the HTTP port falls back to 80, which an address need not name. It
  // differs from the stored codebase, so finding it in the box proves that the port reset refilled
  // it. Rule 9 puts in the same text although the port is then 8080, because its fill takes only
  // the host box.
  const std::wstring noPortCodebase = std::wstring(L"http://") + kHost + L"/QVDocs";
  // Shows that the length and character rules also apply to a stored password that nobody has
  // edited, while the verification box is still hidden.
  auto verifyHiddenBefore = [] { ASSERT_TRUE(VerifyHidden()); };
  // Clearing the password box counts as an edit, so the verification box appears and the next OK
  // will ask for it.
  auto verifyShownAfter = [] {
    EXPECT_TRUE(VerifyShown());
    EXPECT_EQ(QVSetup::PasswordEdited, QV::kTrue);
  };
  // Each label starts with the number of the rule it breaks. In the row for character 127 the
  // literal is split in two because a hex escape takes in all hex digits that follow, and the d
  // and e of the password would become part of it.
  const Fault faults[] = {
      {"1: HTTP port empty", nullptr, [] { TypeOver(MEBPort, L""); }, kRule1, &MEBPort, L"80",
       [&] { EXPECT_EQ(TextBase.Text(), noPortCodebase); }},
      {"1: HTTP port blanks", nullptr, [] { MEBPort.SetText(L"   "); }, kRule1, &MEBPort, L"80",
       [&] { EXPECT_EQ(TextBase.Text(), noPortCodebase); }},
      {"1: HTTP port 0", nullptr, [] { TypeOver(MEBPort, L"0"); }, kRule1, &MEBPort, L"80",
       [&] { EXPECT_EQ(TextBase.Text(), noPortCodebase); }},
      {"1: HTTP port 00000", nullptr, [] { TypeOver(MEBPort, L"00000"); }, kRule1, &MEBPort,
       L"80", nullptr},
      {"1: HTTP port not a number", nullptr, [] { PasteOver(MEBPort, L"8O"); }, kRule1, &MEBPort,
       L"80", nullptr},
      {"2: SMTP port empty", nullptr, [] { TypeOver(MEBSMTPPort, L""); }, kRule2, &MEBSMTPPort,
       L"25", [] { EXPECT_EQ(TextBase.Text(), kCodebase); }},
      {"2: SMTP port 0", nullptr, [] { TypeOver(MEBSMTPPort, L"0"); }, kRule2, &MEBSMTPPort,
       L"25", nullptr},
      {"3: host empty", nullptr, [] { TypeOver(TextServerName, L""); }, kRule3, &TextServerName,
       L"", nullptr},
      {"3: host blanks", nullptr, [] { TextServerName.SetText(L"   "); }, kRule3,
       &TextServerName, L"", nullptr},
      {"4: host with another port", nullptr, [] { TypeOver(TextServerName, L"www.x:81"); },
       kRule4, &TextServerName, L"", nullptr},
      {"5: mail server empty", nullptr, [] { TypeOver(TextSMTP, L""); }, kRule5, &TextSMTP, L"",
       nullptr},
      {"5: mail server blanks", nullptr, [] { TextSMTP.SetText(L"  "); }, kRule5, &TextSMTP, L"",
       nullptr},
      {"6: mail server is the host", nullptr, [] { TypeOver(TextSMTP, kHost); }, kRule6,
       &TextSMTP, kHost, nullptr},
      {"7: email blanks", nullptr, [] { TypeOver(TextEmail, L"   "); }, kRule7, &TextEmail, L"",
       nullptr},
      {"8: path alias empty", nullptr, [] { TypeOver(TextPath, L""); }, kRule8, &TextPath,
       QV::AppPath, nullptr},
      {"8: path alias blanks", nullptr, [] { TypeOver(TextPath, L"  "); }, kRule8, &TextPath,
       QV::AppPath, nullptr},
      {"9: codebase empty", nullptr, [] { TypeOver(TextBase, L""); }, kRule9, &TextBase,
       noPortCodebase, nullptr},
      {"9: codebase empty, host untrimmed with its port", nullptr,
       [] {
         TextServerName.SetText(std::wstring(L" ") + kHost + L":8080 ");
         TextBase.SetText(L"  ");
       },
       kRule9, &TextBase, std::wstring(L"http:// ") + kHost + L":8080 /QVDocs", nullptr},
      {"10: password blanks", nullptr, [] { NewPassword(L"   ", L"   "); }, kRule10, &TextRoot,
       L"", verifyShownAfter},
      {"10: no password stored", [] { Store(L"Root Password", L""); },
       [] { ASSERT_EQ(TextRoot.Text(), L""); }, kRule10, &TextRoot, L"", nullptr},
      {"11: four characters stored", [] { StorePassword(L"abcd"); }, verifyHiddenBefore, kRule11,
       &TextRoot, L"", verifyShownAfter},
      {"11: nine characters set", nullptr,
       [] {
         TextRoot.SetText(L"abcdefghi");
         TextVerify.SetText(L"abcdefghi");
       },
       kRule11, &TextRoot, L"", verifyShownAfter},
      {"12: character 127 stored", [] { StorePassword(L"abc\x7F" L"de"); }, verifyHiddenBefore,
       kRule12, &TextRoot, L"", verifyShownAfter},
      {"12: a blank inside", nullptr, [] { NewPassword(L"ab cd", L"ab cd"); }, kRule12,
       &TextRoot, L"", verifyShownAfter},
      {"12: a tab inside", nullptr,
       [] {
         TextRoot.SetText(L"ab\tcd");
         TextVerify.SetText(L"ab\tcd");
       },
       kRule12, &TextRoot, L"", nullptr},
      {"13: verification empty", nullptr, [] { NewPassword(L"secret2", L""); }, kRule13,
       &TextVerify, L"", nullptr},
      {"13: verification blanks", nullptr, [] { NewPassword(L"secret2", L"   "); }, kRule13,
       &TextVerify, L"", nullptr},
      {"14: verification in other letter case", nullptr,
       [] { NewPassword(L"secret2", L"SECRET2"); }, kRule14, &TextVerify, L"",
       [] { EXPECT_EQ(TextRoot.Text(), L"secret2"); }},
      {"14: verification shorter", nullptr, [] { NewPassword(L"secret2", L"secret"); }, kRule14,
       &TextVerify, L"", nullptr},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    StoreStandard();
    if (f.store) f.store();
    // Taken after the row's own changes and before the dialog opens, so the later comparison also
    // catches a write made by opening or editing.
    const auto stored = StoredAll();
    const size_t marks = MarkerLines();
    Open();
    f.edit();

    // Created after the edits, because only the first message of a kind is recorded and an earlier
    // read of the port box would hide the one made by OK. The hook keeps one current instance, so
    // each watch must end with its row before the next begins.
    PointerWatch pointer;
    pointer.Watch(MEBPort.hwnd(), WM_GETTEXTLENGTH);
    const auto seen = ClickOk();
    // The checks below index the first box, so the test has to stop here if none came.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, f.message);
    EXPECT_EQ(seen[0].title, L"Error - Quorvane 1.5");
    EXPECT_EQ(seen[0].icon, BoxIcon::Warning);
    EXPECT_EQ(seen[0].buttons, std::vector<int>({IDOK}));
    // The hourglass is on while OK reads its first box, and it is already off when the warning
    // appears, so the user does not answer it under a busy pointer.
    EXPECT_EQ(pointer.At(MEBPort.hwnd(), WM_GETTEXTLENGTH), tk::vbHourglass);
    EXPECT_EQ(seen[0].pointer, tk::vbDefault);
    EXPECT_EQ(tk::MousePointer(), tk::vbDefault);

    EXPECT_EQ(f.box->Text(), f.reset);
    EXPECT_EQ(Focus(), f.box->hwnd());
    EXPECT_TRUE(Shown());
    EXPECT_EQ(StoredAll(), stored);
    EXPECT_EQ(MarkerLines(), marks);
    EXPECT_TRUE(MainAsBefore());
    if (f.more) f.more();
    // Unloading makes the next row's opening read the registry afresh instead of showing this
    // row's boxes.
    FSetup::Form.Unload();
  }
}

TEST_F(SetupOkTest, OnlyTheFirstFailingRuleIsReported) {
  using namespace FSetup;
  StoreStandard();
  Open();
  // Three faults at once, for rules 1, 8 and 7. The path is emptied before the email, yet the
  // email is reported first, so the rules' order decides and not the order of the edits.
  TypeOver(MEBPort, L"0");
  TypeOver(TextPath, L"");
  TypeOver(TextEmail, L"");
  const auto seen = ClickOk();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, kRule1);
  EXPECT_EQ(TextPath.Text(), L"");  // its own rule would have reset it
  EXPECT_EQ(TextEmail.Text(), L"");
  EXPECT_EQ(Focus(), MEBPort.hwnd());

  // The next OK goes on to the next fault.
  EXPECT_EQ(ClickOk().at(0).text, kRule7);
  EXPECT_EQ(ClickOk().at(0).text, kRule7);  // an emptied box stays a fault
  TypeOver(TextEmail, kEmail);
  EXPECT_EQ(ClickOk().at(0).text, kRule8);
  EXPECT_EQ(TextPath.Text(), QV::AppPath);
  EXPECT_TRUE(ClickOk().empty());  // the reset values pass
  EXPECT_FALSE(Loaded());
  EXPECT_EQ(Stored(L"Port Number"), "80");
  EXPECT_EQ(Stored(L"Alias Path"), QV::ToAnsi(QV::AppPath));
}

TEST_F(SetupOkTest, APasswordResetDemandsTheVerificationAtTheNextOk) {
  using namespace FSetup;
  StoreStandard();
  StorePassword(L"abcd");
  Open();
  ASSERT_TRUE(VerifyHidden());
  // Using at() makes a missing warning fail the test with an exception instead of reading from an
  // empty list.
  EXPECT_EQ(ClickOk().at(0).text, kRule11);
  ASSERT_TRUE(VerifyShown());
  // Five characters is the shortest length accepted, so the length rule is now met and the empty
  // verification is the next fault.
  TypeOver(TextRoot, L"abcde");
  EXPECT_EQ(ClickOk().at(0).text, kRule13);
  EXPECT_EQ(Focus(), TextVerify.hwnd());
  TypeOver(TextVerify, L"abcdE");
  EXPECT_EQ(ClickOk().at(0).text, kRule14);
  TypeOver(TextVerify, L"abcde");
  EXPECT_TRUE(ClickOk().empty());
  EXPECT_FALSE(Loaded());
  EXPECT_EQ(Stored(L"Root Password"), QV::ToAnsi(QV::ScramblePassword(L"abcde")));
}

TEST_F(SetupOkTest, HostNameWithAPortAgainstTheHttpPort) {
  using namespace FSetup;
  struct Case {
    const wchar_t* host;
    const wchar_t* port;
    bool passes;
    const char* storedHost;
    const wchar_t* address;
  };
  const Case cases[] = {
      {L"www.x:8080", L"8080", true, "www.x", L"http://www.x:8080"},
      {L"www.x:80", L"80", true, "www.x", L"http://www.x"},
      {L"www.x:080", L"80", true, "www.x", L"http://www.x"},
      {L"www.x", L"0080", true, "www.x", L"http://www.x"},
      {L":8080", L"8080", true, "", L"http://:8080"},
      {L":80", L"80", true, "", L"http://"},
      {L"www.x:", L"8080", false, nullptr, nullptr},
      {L"www.x:abc", L"8080", false, nullptr, nullptr},
      {L"www.x:81", L"8080", false, nullptr, nullptr},
      {L"www.x:8080:1", L"8080", false, nullptr, nullptr},
      {L":", L"80", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QV::ToAnsi(c.host) + " on " + QV::ToAnsi(c.port));
    StoreStandard();
    // An earlier row that passed has changed the caption, so it is put back before each row.
    FMain::ServerURL.SetCaption(L"http://before");
    Open();
    TypeOver(MEBPort, c.port);
    TextServerName.SetText(c.host);
    const auto seen = ClickOk();
    if (c.passes) {
      EXPECT_TRUE(seen.empty()) << (seen.empty() ? "" : QV::ToAnsi(seen[0].text));
      EXPECT_FALSE(Loaded());
      EXPECT_EQ(Stored(L"ServerName"), c.storedHost);
      EXPECT_EQ(FMain::ServerURL.Caption(), c.address);
      // The shortcut's URL is the caption's address with a slash added.
      EXPECT_EQ(wt::ReadBytes(SMMain::LoginShortcut),
                "[InternetShortcut]\r\nURL=" + QV::ToAnsi(c.address) + "/\r\n");
    } else {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].text, kRule4);
      EXPECT_EQ(TextServerName.Text(), L"");
      EXPECT_EQ(Focus(), TextServerName.hwnd());
      EXPECT_EQ(Stored(L"ServerName"), QV::ToAnsi(kHost));
      FSetup::Form.Unload();
    }
  }
}

TEST_F(SetupOkTest, MailServerNamingThisServerOnTheSmtpPort) {
  using namespace FSetup;
  struct Case {
    const wchar_t* host;
    const wchar_t* httpPort;
    const wchar_t* smtpPort;
    const wchar_t* mail;  // as typed into the box
    bool refused;
  };
  const Case cases[] = {
      {L"www.x", L"8080", L"25", L"www.x", true},
      {L"www.x", L"8080", L"2525", L"www.x", false},
      {L"www.x", L"8080", L"2525", L"www.x:2525", true},
      {L"www.x", L"8080", L"25", L"www.x:25", true},
      {L"www.x", L"8080", L"25", L"www.x:abc", true},
      {L"www.x", L"8080", L"2525", L"www.x:abc", false},
      {L"www.x", L"8080", L"25", L"WWW.x", false},
      {L"www.x", L"8080", L"25", L"a; www.x", false},
      {L"www.x", L"8080", L"25", L"a;www.x", true},
      {L"www.x", L"8080", L"25", L"a;www.x;b", true},
      {L"www.x", L"8080", L"25", L";;;", false},
      {L"www.x", L"8080", L"25", L"  www.x  ", true},  // trimmed as a whole
      {L"www.x", L"8080", L"25", L"www.x:8080", false},  // the HTTP port is not the SMTP port
      {L"www.x:8080", L"8080", L"25", L"www.x", true},  // the host part counts
      {L":8080", L"8080", L"25", L";", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QV::ToAnsi(c.mail) + " for " + QV::ToAnsi(c.host) + " on " +
                 QV::ToAnsi(c.smtpPort));
    StoreStandard();
    Open();
    TypeOver(MEBPort, c.httpPort);
    TypeOver(MEBSMTPPort, c.smtpPort);
    TextServerName.SetText(c.host);
    TextSMTP.SetText(c.mail);
    const auto seen = ClickOk();
    if (c.refused) {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0].text, kRule6);
      EXPECT_EQ(TextSMTP.Text(), c.mail);  // left as it was
      EXPECT_EQ(Focus(), TextSMTP.hwnd());
      EXPECT_EQ(Stored(L"SmtpServerName"), QV::ToAnsi(kMail));
      FSetup::Form.Unload();
    } else {
      EXPECT_TRUE(seen.empty()) << (seen.empty() ? "" : QV::ToAnsi(seen[0].text));
      EXPECT_EQ(Stored(L"SmtpServerName"), QV::ToAnsi(QV::TrimBlanks(c.mail)));
      EXPECT_EQ(Stored(L"SMTP Port Number"), QV::ToAnsi(c.smtpPort));
    }
  }
}

// ---------------------------------------------------------------------------------------
// A successful OK

TEST_F(SetupOkTest, SaveStoresTheTrimmedFieldsAndShowsTheNewAddress) {
  using namespace FSetup;
  StoreStandard();
  const size_t marks = MarkerLines();
  Open();
  TypeOver(MEBPort, L"8081");
  TypeOver(MEBSMTPPort, L"2525");
  // The port in the host name has to equal the one typed above, or the consistency rule would stop
  // the save.
  TextServerName.SetText(L"  mail.tolvik.example:8081  ");
  TextSMTP.SetText(L"  relay1.example;relay2.example:26  ");
  TextPath.SetText(L"  D:\\Quorvane Server  ");
  TextEmail.SetText(L" root@tolvik.example ");
  TextBase.SetText(L"  http://cdn2.tolvik.example/QVDocs  ");
  // Only the password box has blanks around its text, so this save also proves that the two are
  // compared after trimming.
  TextRoot.SetText(L" newpw1 ");
  TextVerify.SetText(L"newpw1");

  // The pointer as OK reads its first box, as it shows the new address, and as the dialog
  // goes.
  PointerWatch pointer;
  // The window handles are taken while the dialog exists, since the checks after the save still
  // need them to look up what was recorded.
  const HWND port = MEBPort.hwnd(), form = Form.hwnd(), address = FMain::ServerURL.hwnd();
  pointer.Watch(port, WM_GETTEXTLENGTH);
  pointer.Watch(address, WM_SETTEXT);
  pointer.Watch(form, WM_DESTROY);
  // A real mouse click returns before the button has acted, so the test has to pump messages until
  // the dialog is gone.
  wt::Clicks(wt::CentreOf(CmdOk.hwnd()), 1);
  ASSERT_TRUE(wt::PumpUntil([] { return !Loaded(); }, 5000));
  EXPECT_TRUE(TakeBoxes().empty());
  EXPECT_FALSE(IsWindow(form));

  // The save writes an empty alternate server and a bounce limit of 0 over the stored address and
  // 50, while the last member and group keep their numbers.
  const struct {
    const wchar_t* name;
    std::string value;
  } values[] = {
      {L"Port Number", "8081"},
      {L"SMTP Port Number", "2525"},
      {L"ServerName", "mail.tolvik.example"},
      {L"SmtpServerName", "relay1.example;relay2.example:26"},
      {L"Alias Path", "D:\\Quorvane Server"},
      {L"Admin Email Address", "root@tolvik.example"},
      {L"Root Password", QV::ToAnsi(QV::ScramblePassword(L"newpw1"))},
      {L"Alternate Server", ""},
      {L"Java Codebase", "http://cdn2.tolvik.example/QVDocs"},
      {L"MaxBounced", "0"},
      {L"LastMember", "17"},  // not written
      {L"LastGroup", "23"},
  };
  for (const auto& v : values) EXPECT_EQ(Stored(v.name), v.value) << QV::ToAnsi(v.name);
  // Still twelve values, so the save neither added a name nor removed one.
  EXPECT_EQ(testsupport::ValueNames(HKEY_USERS, SetupKey()).size(), 12u);
  for (const auto& raw : {testsupport::GetRawValue(HKEY_USERS, SetupKey(), L"Alternate Server"),
                          testsupport::GetRawValue(HKEY_USERS, SetupKey(), L"MaxBounced")})
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
  // The engine reads the stored password back as the one typed, trimmed.
  EXPECT_EQ(QV::UnscramblePassword(QV::FromAnsi(Stored(L"Root Password"))), L"newpw1");

  EXPECT_EQ(MarkerLines(), marks + 1);
  // The port appears once: it was cut from the host name and added again from the port box.
  EXPECT_EQ(FMain::ServerURL.Caption(), L"http://mail.tolvik.example:8081");
  EXPECT_EQ(wt::ReadBytes(SMMain::LoginShortcut),
            "[InternetShortcut]\r\nURL=http://mail.tolvik.example:8081/\r\n");

  // The pointer stays busy from the first read until the new address is shown, and is back to
  // normal before the dialog's window is destroyed.
  EXPECT_EQ(pointer.At(port, WM_GETTEXTLENGTH), tk::vbHourglass);
  EXPECT_EQ(pointer.At(address, WM_SETTEXT), tk::vbHourglass);
  EXPECT_EQ(pointer.At(form, WM_DESTROY), tk::vbDefault);
  EXPECT_EQ(tk::MousePointer(), tk::vbDefault);
}

TEST_F(SetupOkTest, AnUnchangedPasswordSavesWithoutLookingAtVerify) {
  using namespace FSetup;
  StoreStandard();
  Open();
  TypeOver(TextRoot, L"other1");
  TypeOver(TextVerify, L"junk");
  // With the loaded password back, it no longer counts as edited, so the leftover text in the
  // hidden box must not stop the save.
  Click(Command1);  // Defaults: the loaded password again, Verify hidden with its text
  ASSERT_TRUE(VerifyHidden());
  ASSERT_EQ(TextVerify.Text(), L"junk");
  // Host and codebase are typed again after Defaults, so the save does not depend on what it put
  // into them.
  TypeOver(TextServerName, L"www.tolvik.example");
  TypeOver(TextBase, L"http://www.tolvik.example/QVDocs");
  EXPECT_TRUE(ClickOk().empty());
  EXPECT_FALSE(Loaded());
  EXPECT_EQ(Stored(L"Root Password"), QV::ToAnsi(QV::ScramblePassword(kPassword)));
  // The stored port was 8080; Defaults had set the box to 80.
  EXPECT_EQ(Stored(L"Port Number"), "80");

  // Leading and trailing blanks of an edited password are not part of it.
  StoreStandard();
  Open();
  TextRoot.SetText(L"  pw2345");
  TypeOver(TextVerify, L"pw2345  ");
  EXPECT_TRUE(ClickOk().empty());
  EXPECT_EQ(Stored(L"Root Password"), QV::ToAnsi(QV::ScramblePassword(L"pw2345")));
}

TEST_F(SetupOkTest, TheNextOpeningAfterASaveShowsWhatWasSaved) {
  using namespace FSetup;
  StoreStandard();
  Open();
  TypeOver(TextEmail, L"new@tolvik.example");
  TypeOver(TextRoot, L"newpw12");
  TypeOver(TextVerify, L"newpw12");
  EXPECT_TRUE(ClickOk().empty());
  Open();
  EXPECT_EQ(TextEmail.Text(), L"new@tolvik.example");
  EXPECT_EQ(TextRoot.Text(), L"newpw12");
  EXPECT_TRUE(VerifyHidden());
  EXPECT_EQ(TextVerify.Text(), L"");
  // What the save left out reads back as the store's defaults.
  EXPECT_EQ(SMMain::DialogSetup.AlternateServer, QVSetup::DefaultAlternateServer);
  // The save wrote 0, and loading turns that into 100, not the 50 stored at the start.
  EXPECT_EQ(SMMain::DialogSetup.MaxBounced, 100);
  EXPECT_EQ(SMMain::DialogSetup.LastMember, 17);
}

// ---------------------------------------------------------------------------------------
// A save that does not reach the registry

TEST_F(SetupOkTest, UnsavedSetupWarnsAndKeepsTheDialogWithItsEdits) {
  using namespace FSetup;
  struct Case {
    const char* name;
    bool keyExists;  // false: no setup key; true: the key exists but is read-only
    bool enter;      // OK by Enter in the Email box, else by a click on OK
  };
  // The rows without a key come first, because each test starts with an empty registry.
  for (const Case& c : {Case{"setup key missing, click", false, false},
                        Case{"setup key missing, Enter", false, true},
                        Case{"setup key read-only, click", true, false},
                        Case{"setup key read-only, Enter", true, true}}) {
    SCOPED_TRACE(c.name);
    if (c.keyExists) {
      StoreStandard();
      // The values have to be stored first, since the key takes no more writes after this.
      testsupport::MakeKeyReadOnly(HKEY_USERS, SetupKey());
    }
    FMain::ServerURL.SetCaption(L"http://before");
    const auto stored = StoredAll();
    Open();
    // Without a stored setup the boxes cannot be relied on to hold valid text, so these edits make
    // every rule pass and let OK get as far as the save.
    TypeOver(MEBPort, L"8082");
    TextServerName.SetText(L"www.tolvik.example");
    TextSMTP.SetText(kMail);
    TextEmail.SetText(L"edited@tolvik.example");
    TextBase.SetText(L"http://edited/QVDocs");
    NewPassword(L"secret9", L"secret9");
    tk::TextBox* boxes[] = {&MEBPort, &MEBSMTPPort, &TextServerName, &TextSMTP, &TextPath,
                            &TextEmail, &TextBase, &TextRoot, &TextVerify};
    std::vector<std::wstring> texts;
    for (tk::TextBox* b : boxes) texts.push_back(b->Text());

    PointerWatch pointer;
    pointer.Watch(MEBPort.hwnd(), WM_GETTEXTLENGTH);
    std::vector<SeenBox> seen;
    if (c.enter) {
      // Enter has to arrive in a text box here, to show that it sets off OK from there.
      TextEmail.SetFocus();
      seen = Answered([] {
        wt::Tap(VK_RETURN);
        wt::PumpUntil([] { return Focus() != FSetup::TextEmail.hwnd(); }, 3000);
      });
    } else {
      seen = ClickOk();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, L"The setup could not be saved.");
    EXPECT_EQ(seen[0].title, L"Error - Quorvane 1.5");
    EXPECT_EQ(seen[0].icon, BoxIcon::Warning);
    EXPECT_EQ(seen[0].buttons, std::vector<int>({IDOK}));
    EXPECT_EQ(seen[0].pointer, tk::vbDefault);
    EXPECT_EQ(pointer.At(MEBPort.hwnd(), WM_GETTEXTLENGTH), tk::vbHourglass);
    EXPECT_EQ(tk::MousePointer(), tk::vbDefault);

    EXPECT_TRUE(Shown());
    std::vector<std::wstring> after;
    for (tk::TextBox* b : boxes) after.push_back(b->Text());
    EXPECT_EQ(after, texts);
    EXPECT_TRUE(VerifyShown());
    // The focus ends on OK even when Enter was pressed in the email box.
    EXPECT_EQ(Focus(), CmdOk.hwnd());
    EXPECT_TRUE(MainAsBefore());
    // The marker file is deleted before the test and no row saves, so the count is an absolute
    // zero.
    EXPECT_EQ(MarkerLines(), 0u);
    // A failed save must not create the missing key either.
    EXPECT_EQ(testsupport::KeyExists(HKEY_USERS, SetupKey()), c.keyExists);
    EXPECT_EQ(StoredAll(), stored);

    // Still open for Cancel, which closes it as ever.
    Click(CmdCancel);
    EXPECT_FALSE(Loaded());
    // Removes the read-only key, which would otherwise block storing the setup for the next row.
    if (c.keyExists) testsupport::DeleteKey(HKEY_USERS, SetupKey());
  }
}
