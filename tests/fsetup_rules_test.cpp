// The setup dialog's change rules, key filters, Defaults and Cancel, through typed, pasted
// and program-set texts in the real dialog.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "fsetup_helpers.h"

namespace {

using namespace fst;

// Drives the open setup dialog through typing, pasting, program-set texts and button clicks, then
// compares box texts, program-wide variables and stored values with what is expected. Each test
// stores the standard registry values before it opens the dialog, because the load fills the boxes
// and the dialog's record from them. A change of a box then runs its rule at once: the port rules
// keep the last accepted text to fall back on, and the password rule shows Verify and sets a flag.
// Tables of cases reuse one open dialog, so their rows either reset the boxes first or build on
// the row before.
std::wstring PortCodebase(const std::wstring& port) {
  return std::wstring(L"http://") + kHost + L":" + port + L"/QVDocs";
}
// Expected whenever the port reads as 80, however it is written: 80, 080 and 0080 all leave the
// port out of the address.
const std::wstring kNoPortCodebase = std::wstring(L"http://") + kHost + L"/QVDocs";

}  // namespace

// ---------------------------------------------------------------------------------------
// Key filters and the digits-only ports

TEST_F(SetupDialogTest, TypedCharactersPassEachBoxsFilter) {
  using namespace FSetup;
  StoreStandard();
  Open();
  // Codes 64 and 91 lie either side of the capitals; E acute (201) is a capital above 127.
  const std::wstring typed = L"Ab C@[9z\u00C9";
  struct Row {
    const char* name;
    tk::TextBox* box;
    const wchar_t* entered;
  };
  // The typed text has nine characters. The lower-case boxes turn A and C into a and c and drop
  // the blank, but leave @, [ and the accented capital as they are. The password box keeps the
  // blank and is full after eight characters, so the ninth, the accented capital, is lost.
  const Row rows[] = {
      {"Host Name: lower case, no blanks", &TextServerName, L"abc@[9z\u00C9"},
      {"Mail Server: lower case, no blanks", &TextSMTP, L"abc@[9z\u00C9"},
      {"CodeBase URL: no blanks", &TextBase, L"AbC@[9z\u00C9"},
      {"Path Alias: everything", &TextPath, L"Ab C@[9z\u00C9"},
      {"Email Address: everything", &TextEmail, L"Ab C@[9z\u00C9"},
      {"Password: everything, up to 8", &TextRoot, L"Ab C@[9z"},
      {"HTTP Port: digits only", &MEBPort, L"9"},
      {"SMTP Port: digits only", &MEBSMTPPort, L"9"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Emptied first, so that the result holds typed characters only and the password's limit of
    // eight counts from zero.
    r.box->SetText(L"");
    Type(*r.box, typed);
    EXPECT_EQ(r.box->Text(), r.entered);
  }
  // A typed blank in a filtered box enters nothing, also between other characters.
  TextServerName.SetText(L"ab");
  // Puts the caret between a and b with nothing selected; a blank that got through would give "a
  // b".
  SendMessageW(TextServerName.hwnd(), EM_SETSEL, 1, 1);
  Type(TextServerName, L" ");
  EXPECT_EQ(TextServerName.Text(), L"ab");
}

TEST_F(SetupDialogTest, RealKeystrokesAreFilteredToo) {
  using namespace FSetup;
  StoreStandard();
  Open();
  TextServerName.SetText(L"");
  // Simulated keys go to the window with the focus, so the box must have it before the first key.
  TextServerName.SetFocus();
  wt::Keys({{VK_SHIFT, true}, {'H', true}, {'H', false}, {VK_SHIFT, false}});
  wt::Tap(VK_SPACE);
  wt::Tap('I');
  // The keys arrive through the message queue, so the text is awaited for up to two seconds
  // instead of being read at once.
  EXPECT_TRUE(wt::PumpUntil([] { return FSetup::TextServerName.Text() == L"hi"; }, 2000))
      << QV::ToAnsi(TextServerName.Text());

  MEBPort.SetText(L"");
  MEBPort.SetFocus();
  wt::Tap('A');
  wt::Tap('4');
  // The minus of the numeric keypad is refused like the letter, so only 4 and 3 remain, in that
  // order.
  wt::Tap(VK_SUBTRACT);
  wt::Tap('3');
  EXPECT_TRUE(wt::PumpUntil([] { return FSetup::MEBPort.Text() == L"43"; }, 2000))
      << QV::ToAnsi(MEBPort.Text());
}

TEST_F(SetupDialogTest, PastedAndProgramSetTextsPassUnfiltered) {
  using namespace FSetup;
  StoreStandard();
  Open();
  const std::wstring text = L"Ab C";
  // Includes boxes that filter typed characters and boxes that do not; the capitals and the blank
  // must survive in both kinds.
  tk::TextBox* boxes[] = {&TextServerName, &TextSMTP, &TextBase, &TextPath, &TextEmail, &TextRoot};
  for (tk::TextBox* box : boxes) {
    box->SetText(L"x");
    PasteOver(*box, text);
    EXPECT_EQ(box->Text(), text) << "pasted";
    // The paste has already left the expected text in the box, so without this reset the next
    // check would pass even if setting the text did nothing.
    box->SetText(L"x");
    box->SetText(text);
    EXPECT_EQ(box->Text(), text) << "set";
  }
  // The port boxes take pasted and set non-digits, and read the number they begin with.
  PasteOver(MEBPort, L"8O");
  EXPECT_EQ(MEBPort.Text(), L"8O");
  // "8O" ends in a letter and reads as 8, which is within the limit. The codebase takes the text
  // as it stands, not the number read from it.
  EXPECT_EQ(TextBase.Text(), PortCodebase(L"8O"));
  MEBSMTPPort.SetText(L"+25");
  EXPECT_EQ(MEBSMTPPort.Text(), L"+25");
  EXPECT_EQ(LastSmtpPortText, L"+25");
}

// ---------------------------------------------------------------------------------------
// Port rules

TEST_F(SetupDialogTest, HttpPortRuleRewritesTheCodebaseOrRefusesTheText) {
  using namespace FSetup;
  StoreStandard();
  Open();
  enum How { Typed, TypedAtEnd, Pasted, Set };
  struct Row {
    const char* name;
    const wchar_t* before;  // the box's accepted text first
    How how;
    const wchar_t* input;
    const wchar_t* shown;    // the box afterwards
    std::wstring codebase;   // "" : the codebase as it was
  };
  // The limit applies to the value read from the text: 3276 followed by 8 makes 32768, which is
  // refused, while 32767 is accepted. 1e5 reads as 100000 and 99999x as 99999, so both are
  // refused, but 3.2767e4 is exactly 32767 and passes. That text is longer than the five
  // characters the box lets a user enter, so it is set by the program. Empty, zero and negative
  // texts are accepted here, and an empty one leaves a bare colon in the address.
  const Row rows[] = {
      {"an 8 typed after 3276", L"3276", TypedAtEnd, L"8", L"3276", L""},
      {"32767 typed", L"1234", Typed, L"32767", L"32767", PortCodebase(L"32767")},
      {"080 typed", L"1234", Typed, L"080", L"080", kNoPortCodebase},
      {"80 typed", L"1234", Typed, L"80", L"80", kNoPortCodebase},
      {"0080 pasted", L"1234", Pasted, L"0080", L"0080", kNoPortCodebase},
      {"emptied", L"1234", Typed, L"", L"", PortCodebase(L"")},
      {"0 typed", L"1234", Typed, L"0", L"0", PortCodebase(L"0")},
      {"99999 typed: the fifth 9 refused", L"1234", Typed, L"99999", L"9999", PortCodebase(L"9999")},
      {"1e5 pasted", L"1234", Pasted, L"1e5", L"1234", L""},
      {"99999x pasted", L"1234", Pasted, L"99999x", L"1234", L""},
      {"99999x set", L"1234", Set, L"99999x", L"1234", L""},
      {"1e9999 set", L"1234", Set, L"1e9999", L"1234", L""},
      {"3.2767e4 set", L"1234", Set, L"3.2767e4", L"3.2767e4", PortCodebase(L"3.2767e4")},
      {"blanks and 81 pasted", L"1234", Pasted, L"  81", L"  81", PortCodebase(L"  81")},
      {"-5 pasted", L"1234", Pasted, L"-5", L"-5", PortCodebase(L"-5")},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MEBPort.SetText(r.before);
    // A refusal falls back to this text, so the row means nothing unless it was accepted first.
    ASSERT_EQ(LastPortText, r.before);
    // Must follow the setting of the port, which rewrites the codebase itself. If the marker
    // survives the input, the rule left the codebase alone.
    TextBase.SetText(L"as it was");
    switch (r.how) {
      // Typing changes the box once per character, and the rule runs on each intermediate text.
      // That is why 99999 ends as 9999: four nines pass, and only the fifth exceeds the limit.
      case Typed: TypeOver(MEBPort, r.input); break;
      case TypedAtEnd: TypeAtEnd(MEBPort, r.input); break;
      case Pasted: PasteOver(MEBPort, r.input); break;
      case Set: MEBPort.SetText(r.input); break;
    }
    EXPECT_EQ(MEBPort.Text(), r.shown);
    EXPECT_EQ(LastPortText, r.shown);
    EXPECT_EQ(TextBase.Text(), r.codebase.empty() ? L"as it was" : r.codebase);
    // Holds for every row, since a refused text has been replaced by the accepted one before it.
    EXPECT_LT(SMMain::PortValue(MEBPort.Text()), 32768);
  }
}

TEST_F(SetupDialogTest, HttpPortRuleTakesTheHostFromTheLoadedSetupAndOverwritesCodebaseEdits) {
  using namespace FSetup;
  StoreStandard();
  Open();
  // An edit of the Host Name box does not reach the codebase.
  TypeOver(TextServerName, L"other.tolvik.example");
  TypeOver(MEBPort, L"81");
  EXPECT_EQ(TextBase.Text(), PortCodebase(L"81"));

  // An edit of the codebase is lost at the next change of the HTTP port.
  TypeOver(TextBase, L"http://mine/QVDocs");
  EXPECT_EQ(TextBase.Text(), L"http://mine/QVDocs");
  // Appending 2 to 81 gives 812, and the whole codebase is built anew from the loaded host, not
  // patched within the edited text.
  TypeAtEnd(MEBPort, L"2");
  EXPECT_EQ(TextBase.Text(), PortCodebase(L"812"));
  EXPECT_EQ(TextServerName.Text(), L"other.tolvik.example");
}

TEST_F(SetupDialogTest, SmtpPortRuleRefusesLargeValuesAndNeverTouchesTheCodebase) {
  using namespace FSetup;
  StoreStandard();
  Open();
  TextBase.SetText(L"as it was");
  struct Step {
    const char* name;
    std::function<void()> act;
    const wchar_t* shown;
  };
  // The order matters, as each step starts from the text the last one left: the 8 is added to
  // 3276, and both refusals after 32767 must return to it. The final 80 shows that this port has
  // no special case that reaches the codebase.
  const Step steps[] = {
      {"2525 typed", [] { TypeOver(MEBSMTPPort, L"2525"); }, L"2525"},
      {"3276 typed", [] { TypeOver(MEBSMTPPort, L"3276"); }, L"3276"},
      {"an 8 typed after it", [] { TypeAtEnd(MEBSMTPPort, L"8"); }, L"3276"},
      {"32767 typed", [] { TypeOver(MEBSMTPPort, L"32767"); }, L"32767"},
      {"1e5 pasted", [] { PasteOver(MEBSMTPPort, L"1e5"); }, L"32767"},
      {"99999 set", [] { MEBSMTPPort.SetText(L"99999"); }, L"32767"},
      {"emptied", [] { TypeOver(MEBSMTPPort, L""); }, L""},
      {"80 typed", [] { TypeOver(MEBSMTPPort, L"80"); }, L"80"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(MEBSMTPPort.Text(), s.shown);
    EXPECT_EQ(LastSmtpPortText, s.shown);
    EXPECT_EQ(TextBase.Text(), L"as it was");
  }
  EXPECT_EQ(MEBPort.Text(), L"8080");
}

// ---------------------------------------------------------------------------------------
// The password rule

TEST_F(SetupDialogTest, AnyPasswordChangeShowsVerifyUntilTheNextFill) {
  using namespace FSetup;
  StoreStandard();
  Open();
  EXPECT_TRUE(VerifyHidden());
  EXPECT_EQ(TextVerify.Text(), L"");
  EXPECT_EQ(QVSetup::PasswordEdited, QV::kFalse);
  struct Row {
    const char* name;
    std::function<void()> change;
  };
  const Row rows[] = {
      {"a character typed", [] { TypeAtEnd(TextRoot, L"x"); }},
      {"a character deleted", [] { TypeAtEnd(TextRoot, L"\b"); }},
      {"emptied by the program", [] { TextRoot.SetText(L""); }},
      {"pasted", [] { PasteOver(TextRoot, L"pasted"); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A fill hides Verify and clears the edited flag, so each row starts from the unedited state.
    // The fill sets the password box too, and that must not count as an edit.
    SMMain::FillSetupForm(SMMain::DialogSetup);
    ASSERT_TRUE(VerifyHidden());
    ASSERT_EQ(TextRoot.Text(), kPassword);
    r.change();
    EXPECT_TRUE(VerifyShown());
    EXPECT_EQ(QVSetup::PasswordEdited, QV::kTrue);
    // It stays through other changes.
    TypeAtEnd(TextEmail, L"x");
    EXPECT_TRUE(VerifyShown());
  }

  // Text typed into Verify stays in it while a fill hides it, and shows again with it.
  TypeOver(TextVerify, L"kept");
  Click(Command1);  // Defaults fills the boxes
  EXPECT_TRUE(VerifyHidden());
  EXPECT_EQ(QVSetup::PasswordEdited, QV::kFalse);
  EXPECT_EQ(TextVerify.Text(), L"kept");
  TypeAtEnd(TextRoot, L"2");
  EXPECT_TRUE(VerifyShown());
  EXPECT_EQ(TextVerify.Text(), L"kept");
}

// ---------------------------------------------------------------------------------------
// The fill at load

TEST_F(SetupDialogTest, LoadFillsEveryBoxFromTheRegistry) {
  using namespace FSetup;
  StoreStandard();
  Open();
  EXPECT_EQ(MEBPort.Text(), L"8080");
  EXPECT_EQ(MEBSMTPPort.Text(), L"25");
  EXPECT_EQ(TextServerName.Text(), kHost);
  EXPECT_EQ(TextSMTP.Text(), kMail);
  EXPECT_EQ(TextPath.Text(), kPath);
  EXPECT_EQ(TextEmail.Text(), kEmail);
  EXPECT_EQ(TextBase.Text(), kCodebase);  // the record's, not the port rule's
  EXPECT_EQ(TextRoot.Text(), kPassword);  // unscrambled
  EXPECT_EQ(TextVerify.Text(), L"");
  EXPECT_TRUE(VerifyHidden());
  EXPECT_EQ(QVSetup::PasswordEdited, QV::kFalse);
  // The fill also records the accepted port texts, so a refusal right after the load has something
  // to return to.
  EXPECT_EQ(LastPortText, L"8080");
  EXPECT_EQ(LastSmtpPortText, L"25");
  EXPECT_EQ(tk::MousePointer(), tk::vbDefault);
  // The values shown nowhere are loaded too.
  EXPECT_EQ(SMMain::DialogSetup.AlternateServer, L"http://dl.tolvik.example/downloads");
  EXPECT_EQ(SMMain::DialogSetup.MaxBounced, 50);
  EXPECT_EQ(SMMain::DialogSetup.LastGroup, 23);
}

// ---------------------------------------------------------------------------------------
// Defaults and Cancel

TEST_F(SetupDialogTest, DefaultsResetsPortsHostPathAndCodebaseAndRestoresTheLoadedRest) {
  using namespace FSetup;
  StoreStandard();
  StoreTcpNames(L"box", L"tolvik.example");
  // Taken before the dialog opens, so the later comparison covers the load and the edits as well
  // as Defaults.
  const auto before = StoredAll();
  Open();
  // Every box is given a value other than its stored or default one, so each check after the click
  // proves a real reset. The codebase is edited after the port, whose rule would overwrite it.
  TypeOver(MEBPort, L"1234");
  TypeOver(MEBSMTPPort, L"2525");
  TypeOver(TextServerName, L"edited.example");
  TypeOver(TextSMTP, L"edited.mail");
  TypeOver(TextPath, L"D:\\Edited");
  TypeOver(TextEmail, L"edited@example");
  TypeOver(TextBase, L"http://edited/QVDocs");
  TypeOver(TextRoot, L"edited");
  TypeOver(TextVerify, L"verify");
  ASSERT_TRUE(VerifyShown());

  PointerWatch pointer;
  // Has to be set up before the click: the pointer is back to normal once the click returns, so
  // the hourglass can only be observed during the fill.
  pointer.Watch(MEBPort.hwnd(), WM_SETTEXT);  // the fill's first step
  Click(Command1);
  EXPECT_EQ(pointer.At(MEBPort.hwnd(), WM_SETTEXT), tk::vbHourglass);
  EXPECT_EQ(MEBPort.Text(), L"80");
  EXPECT_EQ(MEBSMTPPort.Text(), L"25");
  // The host is the two stored TCP names joined by a dot: "box" and "tolvik.example".
  EXPECT_EQ(TextServerName.Text(), L"box.tolvik.example");
  EXPECT_EQ(TextPath.Text(), QV::AppPath);
  EXPECT_EQ(TextBase.Text(), L"http://box.tolvik.example/QVDocs");
  EXPECT_EQ(TextSMTP.Text(), kMail);
  EXPECT_EQ(TextEmail.Text(), kEmail);
  EXPECT_EQ(TextRoot.Text(), kPassword);
  EXPECT_TRUE(VerifyHidden());
  EXPECT_EQ(TextVerify.Text(), L"verify");
  EXPECT_EQ(QVSetup::PasswordEdited, QV::kFalse);
  EXPECT_EQ(LastPortText, L"80");
  EXPECT_EQ(LastSmtpPortText, L"25");
  EXPECT_EQ(tk::MousePointer(), tk::vbDefault);
  EXPECT_TRUE(Shown());
  // Nothing is saved.
  EXPECT_EQ(StoredAll(), before);
  EXPECT_EQ(MarkerLines(), 0u);
  // The port rule now follows the default host.
  TypeAtEnd(MEBPort, L"1");
  // Adding 1 to the default 80 gives 801, so the port appears in the address again, now with the
  // host that Defaults put into the record.
  EXPECT_EQ(TextBase.Text(), L"http://box.tolvik.example:801/QVDocs");
}

TEST_F(SetupDialogTest, DefaultsWithoutTcpNamesGiveADotForTheHost) {
  using namespace FSetup;
  StoreStandard();
  Open();
  Click(Command1);
  // With both names empty, only the joining dot is left, and the codebase takes it over as its
  // host.
  EXPECT_EQ(TextServerName.Text(), L".");
  EXPECT_EQ(TextBase.Text(), L"http://./QVDocs");
  EXPECT_EQ(MEBPort.Text(), L"80");
}

TEST_F(SetupDialogTest, CancelSavesNothingAndTheNextOpeningReadsTheRegistry) {
  using namespace FSetup;
  StoreStandard();
  StoreTcpNames(L"box", L"tolvik.example");
  const std::string shortcut = "[InternetShortcut]\r\nURL=http://before/\r\n";
  // The shortcut file and the main window's caption get known contents, so that any change made by
  // Cancel would show.
  wt::WriteBytes(SMMain::LoginShortcut, shortcut);
  FMain::ServerURL.SetCaption(L"http://before");
  const auto before = StoredAll();
  Open();
  TypeOver(TextEmail, L"edited@example");
  TypeOver(TextRoot, L"edited1");
  TypeOver(TextVerify, L"edited1");
  // Defaults changes the dialog's record as well as the boxes, so Cancel is tested with both
  // differing from the registry.
  Click(Command1);  // Defaults, then Cancel
  Click(CmdCancel);
  EXPECT_FALSE(Loaded());
  EXPECT_EQ(StoredAll(), before);
  EXPECT_EQ(MarkerLines(), 0u);
  EXPECT_EQ(FMain::ServerURL.Caption(), L"http://before");
  EXPECT_EQ(wt::ReadBytes(SMMain::LoginShortcut), shortcut);
  // Defaults' changes stay in the dialog's record until the next load reads the registry.
  EXPECT_EQ(SMMain::DialogSetup.ServerName, L"box.tolvik.example");
  Open();
  EXPECT_EQ(TextServerName.Text(), kHost);
  EXPECT_EQ(MEBPort.Text(), L"8080");
  EXPECT_EQ(TextBase.Text(), kCodebase);
  EXPECT_EQ(TextEmail.Text(), kEmail);
  EXPECT_EQ(SMMain::DialogSetup.ServerName, kHost);
  // The caption belongs to the main window and outlives this dialog, so the test replaces its own
  // marker before it ends.
  FMain::ServerURL.SetCaption(L"Please wait...");
}
