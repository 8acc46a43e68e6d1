// The window toolkit on forms of its own: lifecycle, close requests, text boxes, keys,
// focus, menus, timer, mouse pointer and the program-wide services.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "settings/QVWin.h"
#include "support/Files.h"
#include "toolkit/App.h"
#include "toolkit/Form.h"
#include "window_helpers.h"
#include "console/FAbout.h"

// ---------------------------------------------------------------------------------------
// Test forms

namespace Life {
// Runs on through the whole test program and is not reset, so tests compare it with a value taken
// beforehand.
int loads = 0;
// Starts as true so that a test expecting false also proves that the load handler ran.
bool visibleDuringLoad = true;
std::vector<std::string> events;
// The answer Form_QueryUnload gives to the next close request: 0 lets the form go, 1 keeps it.
std::int16_t cancelNext = 0;
int ticks = 0;
void Form_Load();
void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode);
void Form_Unload(std::int16_t& cancel);
void Tick_Timer() { ++ticks; }

// The form is defined ahead of its controls because their initialisers use it, and objects in one
// source file are constructed in the order of their definitions. Positions and sizes are in twips:
// at 96 dots per inch a pixel is 15 twips, so a left edge of 120 lies at pixel 8.
tk::Form Form(tk::FormProps()
                  .Caption(L"Life")
                  .ClientSize(3000, 2000)
                  .MinButton(true)
                  .OnLoad(Form_Load)
                  .OnQueryUnload(Form_QueryUnload)
                  .OnUnload(Form_Unload));
tk::TextBox Text1(Form, nullptr, {120, 120, 2000, 345}, tk::Props());
tk::Label Hidden1(Form, nullptr, {120, 600, 2000, 255}, tk::Props().Caption(L"hidden").Hidden());
// Declared without an interval and not enabled; the timer test expects to find it in this state
// again after a reload.
tk::Timer Tick(Form, Tick_Timer);

void Form_Load() {
  ++loads;
  visibleDuringLoad = IsWindowVisible(Form.hwnd()) != FALSE;
  // The number ties the text to one particular load, so a test can tell a fresh form from one that
  // was kept.
  Text1.SetText(L"loaded " + std::to_wstring(loads));
  events.push_back("load");
}
void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) {
  // Records the reason as a number. The tests below expect 0 for the close box and Alt+F4, 1 for
  // Unload called by the program, 2 for the end of the session and 3 for a posted WM_CLOSE.
  events.push_back("query " + std::to_string(unloadMode));
  cancel = cancelNext;
}
// Leaves its cancel argument alone, so an unload that passed the query goes through.
void Form_Unload(std::int16_t&) { events.push_back("unload"); }
}  // namespace Life

// Shaped like the setup dialog: a frame with edits over it, a hidden box, default and
// cancel buttons, a change rule that resets its own box, a key filter.
namespace Dlg {
std::vector<std::string> events;
// The port text last accepted, which MEBPort_Change puts back when it refuses a new one.
std::wstring lastPort;
// How many calls of MEBPort_Change are active: 1 for a plain change, 2 when the rule's own SetText
// has set off another.
int depth = 0;
std::vector<int> typed;
void Form_Load();
void MEBPort_Change();
void TextName_KeyPress(std::int16_t& keyAscii);
void CmdOk_Click() { events.push_back("ok"); }
void Command1_Click() { events.push_back("defaults"); }
void CmdCancel_Click() { events.push_back("cancel"); }

tk::Form Form(tk::FormProps()
                  .Caption(L"Dlg")
                  .ClientSize(6000, 3600)
                  .BorderStyle(tk::Border::FixedDialog)
                  .ControlBox(false)
                  .ShowInTaskbar(false)
                  .FontFace(L"Arial", 9, true)
                  .OnLoad(Form_Load));
tk::TextBox TextName(Form, nullptr, {3300, 720, 2400, 350},
                     tk::Props().TabIndex(0).OnKeyPress(TextName_KeyPress));
// Positions of the controls given this frame count from its corner: MEBPort at 120, 720 in a frame
// at 120, 600 lands at 240, 1320 on the form.
tk::Frame Frame1(Form, nullptr, {120, 600, 3000, 2000},
                 tk::Props().Caption(L" Ports ").ForeColor(RGB(0, 0, 128)));
// The tab index just before that of MEBPort matters: Alt+T on a label goes to the box that follows
// it.
tk::Label LabelPort(Form, &Frame1, {120, 360, 1170, 345},
                    tk::Props().Caption(L"H&TTP Port:").ForeColor(RGB(0, 0, 255)).Transparent().TabIndex(1));
tk::TextBox MEBPort(Form, &Frame1, {120, 720, 1215, 345},
                    tk::Props().Alignment(tk::Align::Right).MaxLength(5).TabIndex(2).OnChange(MEBPort_Change));
tk::TextBox TextRoot(Form, &Frame1, {120, 1200, 1300, 350}, tk::Props().TabIndex(3));
// Hidden, yet with a tab index between TextRoot and CmdOk, so the keyboard tests can check that it
// is passed over until it is shown.
tk::TextBox TextVerify(Form, &Frame1, {1560, 1200, 1300, 350},
                       tk::Props().PasswordChar(L'*').MaxLength(8).Hidden().TabIndex(4));
tk::Button CmdOk(Form, nullptr, {600, 3000, 900, 375},
                 tk::Props().Caption(L"&Ok").Default().TabIndex(5).OnClick(CmdOk_Click));
tk::Button Command1(Form, nullptr, {1700, 3000, 900, 375},
                    tk::Props().Caption(L"&Defaults").TabIndex(6).OnClick(Command1_Click));
tk::Button CmdCancel(Form, nullptr, {2800, 3000, 900, 375},
                     tk::Props().Caption(L"&Cancel").Cancel().TabIndex(7).OnClick(CmdCancel_Click));

// Setting the text here already runs MEBPort_Change, so a load leaves one event and sets lastPort
// to "80".
void Form_Load() { MEBPort.SetText(L"80"); }

// Refuses values from 32768 on by putting the last accepted text back, which runs this
// rule again, nested.
void MEBPort_Change() {
  ++depth;
  const std::wstring text = MEBPort.Text();
  events.push_back("change " + QV::ToAnsi(text) + " depth " + std::to_string(depth));
  // With "80" accepted, "99999" is refused and SetText runs this function again. That nested call
  // sees "80", equal to lastPort, and sets nothing, which ends the recursion. An empty box counts
  // as 0 and is accepted.
  if (text != lastPort && _wtof(text.c_str()) >= 32768) MEBPort.SetText(lastPort);
  // Reads the box again instead of using text, because the nested call may have replaced the
  // content. After a refused "99999" text still holds that value, while the box holds "80".
  lastPort = MEBPort.Text();
  --depth;
}

void TextName_KeyPress(std::int16_t& keyAscii) {
  // Notes the code as it arrives, before the rules below change it. A capital goes up by 32 to its
  // small letter, 65 to 97; a space becomes 0, which drops the key; a code such as 98 passes as it
  // is.
  typed.push_back(keyAscii);
  if (keyAscii >= 65 && keyAscii <= 90)
    keyAscii += 32;
  else if (keyAscii == 32)
    keyAscii = 0;
  else if (keyAscii == 128)  // the euro sign in code page 1252 becomes e acute
    keyAscii = 233;
}
}  // namespace Dlg

// A plain window with a menu, a band holding a label and a button, and an edit box.
namespace Win {
// Click counts that keep growing across tests, so each test works with the difference.
int goes = 0, others = 0, buttonClicks = 0, labelClicks = 0;
void mnuGo_Click() { ++goes; }
void mnuOther_Click() { ++others; }
void Go_Click() { ++buttonClicks; }
void Hand_Click() { ++labelClicks; }

tk::Form Form(tk::FormProps()
                  .Caption(L"Win")
                  .ClientSize(4000, 3000)
                  .BackColor(RGB(255, 255, 255))
                  .Icon(IDI_QVSERVER));
tk::TextBox Edit(Form, nullptr, {100, 100, 2000, 345}, tk::Props());
tk::PictureBox Band(Form, nullptr, {0, 1500, 4000, 900}, tk::Props().BackColor(RGB(0, 0, 192)));
tk::Label Hand(Form, &Band, {0, 100, 2000, 300},
               tk::Props()
                   .Caption(L"pointing hand")
                   .ForeColor(RGB(255, 255, 255))
                   .Transparent()
                   .AutoSize()
                   .MousePointer(IDC_POINTHAND)
                   .OnClick(Hand_Click));
// The letter G serves twice on this form: Alt+G presses this button, while Ctrl+G runs the menu
// item mnuGo.
tk::Button Go(Form, &Band, {2500, 100, 900, 375}, tk::Props().Caption(L"&Go").OnClick(Go_Click));
tk::MenuItem mnuTools(Form, nullptr, L"&Tools");
tk::MenuItem mnuGo(Form, &mnuTools, L"&Go", mnuGo_Click, tk::Ctrl('G'));
// A caption of a single hyphen makes the item a separator line, which still takes up a position in
// the menu.
tk::MenuItem mnuSep(Form, &mnuTools, L"-");
tk::MenuItem mnuOther(Form, &mnuTools, L"&Other", mnuOther_Click);
}  // namespace Win

namespace {

// Shows a form and waits until it is the foreground window, so that real input reaches it.
void ShowInFront(tk::Form& form) {
  form.Show();
  // Being shown is not enough: simulated keys go to the foreground window, and that change takes
  // place while messages are pumped.
  ASSERT_TRUE(wt::PumpUntil([&] { return GetForegroundWindow() == form.hwnd(); }));
}

// A null module loads one of the system's cursors, any other module a cursor from its resources.
HCURSOR Cursor(HINSTANCE module, int id) { return LoadCursorW(module, MAKEINTRESOURCEW(id)); }

std::wstring ExePath() {
  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// Runs this test program again with one test and QV_CHILD set; returns its exit code.
DWORD RunChild(const std::wstring& exe, const std::wstring& test, const std::wstring& role) {
  // Set in this process because the child inherits its environment: CreateProcessW below gets a
  // null environment block.
  SetEnvironmentVariableW(L"QV_CHILD", role.c_str());
  // The quotes keep a path with spaces together as the first argument.
  std::wstring line = L"\"" + exe + L"\" --gtest_filter=" + test;
  // CreateProcessW may write into the command line it is given, so it gets a modifiable copy with
  // its own terminating zero.
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Stays 99 if the child cannot be started, which no caller takes for success, as they expect 0.
  DWORD code = 99;
  if (CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &si, &pi)) {
    // A child still running after a minute yields STILL_ACTIVE, 259, as its exit code, so a hang
    // also shows up as a failure.
    WaitForSingleObject(pi.hProcess, 60000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // A null value removes the variable again, so that processes started later do not inherit the
  // role.
  SetEnvironmentVariableW(L"QV_CHILD", nullptr);
  return code;
}

}  // namespace

class ToolkitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { wt::ProgramFolder(); }
  // Resets cancelNext first, since a 1 left by a test would make the form refuse the Unload. Life
  // starts each test of this suite unloaded, but Dlg and Win stay as the last test left them;
  // tests that need Dlg as declared unload it themselves.
  void TearDown() override {
    Life::cancelNext = 0;
    Life::Form.Unload();
    tk::SetMousePointer(tk::vbDefault);
  }
};

// ---------------------------------------------------------------------------------------
// Lifecycle

TEST_F(ToolkitTest, TouchingAControlLoadsTheFormHiddenAfterItsLoadHandler) {
  ASSERT_FALSE(Life::Form.IsLoaded());
  const int before = Life::loads;
  // The load handler has run to its end before the first accessor answers.
  EXPECT_EQ(Life::Text1.Text(), L"loaded " + std::to_wstring(before + 1));
  EXPECT_EQ(Life::loads, before + 1);
  EXPECT_FALSE(Life::visibleDuringLoad);
  EXPECT_FALSE(Life::Form.Visible());
  EXPECT_FALSE(Life::Hidden1.Visible());
  // Touching more controls loads nothing again.
  Life::Hidden1.Caption();
  // Reading a property of the timer counts as touching the form, just as reading one of a control
  // does.
  Life::Tick.Interval();
  EXPECT_EQ(Life::loads, before + 1);
}

TEST_F(ToolkitTest, ShowMakesAHiddenFormVisibleAndBringsAVisibleOneToTheFront) {
  // Loads the form without showing it, so the load count taken next must not grow when it is
  // shown.
  Life::Text1.Text();
  const int loads = Life::loads;
  ShowInFront(Life::Form);
  EXPECT_TRUE(Life::Form.Visible());
  EXPECT_EQ(Life::loads, loads);

  ShowInFront(Win::Form);
  ShowInFront(Life::Form);
  EXPECT_EQ(Life::loads, loads);

  // For a minimised form, coming to the front has to include being restored.
  ShowWindow(Life::Form.hwnd(), SW_MINIMIZE);
  ShowInFront(Life::Form);
  EXPECT_FALSE(IsIconic(Life::Form.hwnd()));
  EXPECT_EQ(Life::loads, loads);
}

TEST_F(ToolkitTest, UnloadAsksThenUnloadsAndTheNextTouchLoadsAfresh) {
  // This touch loads the form. Caption and visibility are changed from their declared values so
  // that the checks at the end can tell a fresh form from the old one.
  Life::Form.SetCaption(L"changed");
  Life::Hidden1.SetVisible(true);
  // Kept because asking the form for its window after the unload would load it again and give a
  // new one.
  const HWND old = Life::Form.hwnd();
  const int loads = Life::loads;

  Life::cancelNext = 1;
  Life::events.clear();
  EXPECT_FALSE(Life::Form.Unload());
  // A refused request stops after the query: no unload event follows and the form stays loaded.
  EXPECT_EQ(Life::events, std::vector<std::string>({"query 1"}));
  EXPECT_TRUE(Life::Form.IsLoaded());

  Life::cancelNext = 0;
  Life::events.clear();
  EXPECT_TRUE(Life::Form.Unload());
  EXPECT_EQ(Life::events, std::vector<std::string>({"query 1", "unload"}));
  EXPECT_FALSE(Life::Form.IsLoaded());
  EXPECT_FALSE(IsWindow(old));

  // Declared properties again.
  EXPECT_EQ(Life::Form.Caption(), L"Life");
  // The caption read just above was the first touch after the unload and caused exactly one load.
  EXPECT_EQ(Life::loads, loads + 1);
  EXPECT_FALSE(Life::Hidden1.Visible());
  EXPECT_EQ(Life::Text1.Text(), L"loaded " + std::to_wstring(loads + 1));
}

TEST_F(ToolkitTest, CloseRequestsCarryTheirReason) {
  struct Case {
    const char* source;
    void (*send)(HWND);
    const char* expected;
  };
  // These lambdas capture nothing, so they fit the plain function pointer in Case.
  const Case cases[] = {
      {"close box", [](HWND h) { SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0); }, "query 0"},
      {"Alt+F4", [](HWND h) { wt::Chord(VK_MENU, VK_F4); }, "query 0"},
      {"task list", [](HWND h) { PostMessageW(h, WM_CLOSE, 0, 0); }, "query 3"},
  };
  ShowInFront(Life::Form);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Each request is refused, so the same window is there for the next case.
    Life::cancelNext = 1;
    Life::events.clear();
    c.send(Life::Form.hwnd());
    // Simulated keys and posted messages arrive through the message queue, so the event may not be
    // there yet when send returns.
    EXPECT_TRUE(wt::PumpUntil([] { return !Life::events.empty(); }, 2000));
    // Gives a wrongly repeated query time to arrive before the events are compared.
    wt::Pump(50);
    EXPECT_EQ(Life::events, std::vector<std::string>({c.expected}));
    EXPECT_TRUE(Life::Form.IsLoaded());
  }
  Life::cancelNext = 0;
  Life::events.clear();
  SendMessageW(Life::Form.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(Life::events, std::vector<std::string>({"query 0", "unload"}));
  EXPECT_FALSE(Life::Form.IsLoaded());
}

TEST_F(ToolkitTest, EndingTheSessionAsksOnceThenUnloads) {
  const HWND h = Life::Form.hwnd();
  Life::cancelNext = 1;
  Life::events.clear();
  // A refusal by the handler has to reach the system as FALSE, the answer that objects to ending
  // the session.
  EXPECT_EQ(SendMessageW(h, WM_QUERYENDSESSION, 0, 0), FALSE);
  EXPECT_EQ(Life::events, std::vector<std::string>({"query 2"}));
  // FALSE says that the session goes on after all, so the form has to stay.
  SendMessageW(h, WM_ENDSESSION, FALSE, 0);
  EXPECT_TRUE(Life::Form.IsLoaded());

  Life::cancelNext = 0;
  Life::events.clear();
  EXPECT_EQ(SendMessageW(h, WM_QUERYENDSESSION, 0, 0), TRUE);
  SendMessageW(h, WM_ENDSESSION, TRUE, 0);
  // The form was already asked by WM_QUERYENDSESSION, so WM_ENDSESSION must unload it without a
  // second query.
  EXPECT_EQ(Life::events, std::vector<std::string>({"query 2", "unload"}));
  EXPECT_FALSE(Life::Form.IsLoaded());
}

TEST_F(ToolkitTest, TimerTicksOnlyWhileEnabledWithAnInterval) {
  ASSERT_FALSE(Life::Form.IsLoaded());
  const int loads = Life::loads;
  Life::Tick.SetInterval(50);  // loads the form
  EXPECT_EQ(Life::loads, loads + 1);
  // An interval alone does not start the timer; it has to be enabled as well.
  EXPECT_FALSE(Life::Tick.Enabled());
  EXPECT_EQ(Life::Tick.Interval(), 50u);

  Life::ticks = 0;
  wt::Pump(300);
  EXPECT_EQ(Life::ticks, 0);
  Life::Tick.SetEnabled(true);
  EXPECT_TRUE(wt::PumpUntil([] { return Life::ticks >= 3; }, 3000));
  Life::Tick.SetEnabled(false);
  // Lets a tick that was already under way arrive before the count is taken.
  wt::Pump(20);
  int ticks = Life::ticks;
  wt::Pump(300);
  EXPECT_EQ(Life::ticks, ticks);

  // The opposite half of the condition: enabled, but with an interval of 0, it must not tick.
  Life::Tick.SetInterval(0);
  Life::Tick.SetEnabled(true);
  ticks = Life::ticks;
  wt::Pump(300);
  EXPECT_EQ(Life::ticks, ticks);

  // An unload stops it; the next load starts from the declared state.
  Life::Tick.SetInterval(50);
  Life::Form.Unload();
  ticks = Life::ticks;
  wt::Pump(300);
  EXPECT_EQ(Life::ticks, ticks);
  // This read loads the form anew, so it shows the declared state and not the one before the
  // unload.
  EXPECT_FALSE(Life::Tick.Enabled());
  EXPECT_EQ(Life::Tick.Interval(), 0u);
}

// ---------------------------------------------------------------------------------------
// Text boxes

TEST_F(ToolkitTest, ChangeEventRunsInsideTheChangeNestedWhenTheHandlerSetsTheText) {
  Dlg::Form.Unload();
  Dlg::events.clear();
  // Without this an "80" left by an earlier test would satisfy the check of lastPort even if the
  // change rule had not run.
  Dlg::lastPort.clear();
  Dlg::MEBPort.Text();  // loads: the load handler's SetText ran its change rule at once
  EXPECT_EQ(Dlg::events, std::vector<std::string>({"change 80 depth 1"}));
  EXPECT_EQ(Dlg::lastPort, L"80");

  Dlg::events.clear();
  Dlg::MEBPort.SetText(L"99999");
  // The outer call logs 99999 and then sets the text back, so the nested call for 80 is logged
  // second, at depth 2.
  EXPECT_EQ(Dlg::events, std::vector<std::string>({"change 99999 depth 1", "change 80 depth 2"}));
  EXPECT_EQ(Dlg::MEBPort.Text(), L"80");

  // Typing raises it too, inside the keystroke.
  Dlg::events.clear();
  // Puts the caret behind "80", so the typed 1 makes 801, which is below 32768 and stays.
  SendMessageW(Dlg::MEBPort.hwnd(), EM_SETSEL, 2, 2);
  PostMessageW(Dlg::MEBPort.hwnd(), WM_CHAR, L'1', 1);
  wt::Pump(50);
  EXPECT_EQ(Dlg::events, std::vector<std::string>({"change 801 depth 1"}));

  // The digits-only style of the settings layer applies to a toolkit text box.
  QVWin::SetNumericStyle(Dlg::MEBPort);
  Dlg::events.clear();
  PostMessageW(Dlg::MEBPort.hwnd(), WM_CHAR, L'x', 1);
  wt::Pump(50);
  // A refused letter must not raise a change event either, so the events have to stay empty.
  EXPECT_TRUE(Dlg::events.empty());
  EXPECT_EQ(Dlg::MEBPort.Text(), L"801");
}

TEST_F(ToolkitTest, KeyPressSeesAnsiCodesAndMayChangeOrDropThem) {
  Dlg::TextName.SetText(L"");
  Dlg::typed.clear();
  for (wchar_t c : {L'A', L' ', L'b', L'\u20AC'}) PostMessageW(Dlg::TextName.hwnd(), WM_CHAR, c, 1);
  wt::Pump(50);
  // The codes as they arrived: the euro sign is 128 in code page 1252. The filter turns 65 into a,
  // drops 32, passes 98 as b and turns 128 into 233, e acute, which gives the three characters
  // checked next.
  EXPECT_EQ(Dlg::typed, std::vector<int>({65, 32, 98, 128}));
  EXPECT_EQ(Dlg::TextName.Text(), L"ab\u00E9");

  // Text that is not typed passes unfiltered.
  SendMessageW(Dlg::TextName.hwnd(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"X Y"));
  EXPECT_EQ(Dlg::TextName.Text(), L"ab\u00E9X Y");
  // Boxes without a key handler take characters beyond the ANSI code page unchanged.
  Dlg::TextRoot.SetText(L"");
  // A Cyrillic letter has no code in code page 1252, so a detour through ANSI codes would lose it.
  PostMessageW(Dlg::TextRoot.hwnd(), WM_CHAR, L'\u0416', 1);
  wt::Pump(50);
  EXPECT_EQ(Dlg::TextRoot.Text(), L"\u0416");
}

TEST_F(ToolkitTest, PasswordCharacterMaximumLengthAlignmentAndHiddenBoxes) {
  // Other tests show the Verify box and change TextRoot, so the declared values are checked on a
  // fresh form.
  Dlg::Form.Unload();
  // Declared ones.
  EXPECT_EQ(Dlg::TextVerify.PasswordChar(), L'*');
  EXPECT_EQ(Dlg::TextVerify.MaxLength(), 8);
  EXPECT_FALSE(Dlg::TextVerify.Visible());
  EXPECT_EQ(Dlg::MEBPort.MaxLength(), 5);
  EXPECT_TRUE(GetWindowLongW(Dlg::MEBPort.hwnd(), GWL_STYLE) & ES_RIGHT);
  EXPECT_FALSE(GetWindowLongW(Dlg::TextRoot.hwnd(), GWL_STYLE) & ES_RIGHT);

  // Set by the program, in the order the setup fill uses.
  EXPECT_EQ(Dlg::TextRoot.PasswordChar(), 0);
  Dlg::TextRoot.SetPasswordChar(L'*');
  Dlg::TextRoot.SetMaxLength(8);
  Dlg::TextRoot.SetText(L"");
  EXPECT_EQ(Dlg::TextRoot.PasswordChar(), L'*');
  EXPECT_TRUE(GetWindowLongW(Dlg::TextRoot.hwnd(), GWL_STYLE) & ES_PASSWORD);
  EXPECT_EQ(Dlg::TextRoot.MaxLength(), 8);
  // Types ten letters, a to j; the limit of 8 keeps the first eight. They are posted as key
  // characters because the limit of an edit control applies to typing, not to text set by the
  // program.
  for (int i = 0; i < 10; ++i) PostMessageW(Dlg::TextRoot.hwnd(), WM_CHAR, L'a' + i, 1);
  wt::Pump(50);
  EXPECT_EQ(Dlg::TextRoot.Text(), L"abcdefgh");

  Dlg::TextVerify.SetVisible(true);
  EXPECT_TRUE(Dlg::TextVerify.Visible());
  Dlg::TextVerify.SetVisible(false);
  EXPECT_FALSE(Dlg::TextVerify.Visible());
}

TEST_F(ToolkitTest, ControlsInAFrameAreSiblingsPlacedOverIt) {
  const HWND form = Dlg::Form.hwnd();
  // The parent is the form, although both controls were declared inside the frame.
  EXPECT_EQ(GetParent(Dlg::MEBPort.hwnd()), form);
  EXPECT_EQ(GetParent(Dlg::LabelPort.hwnd()), form);
  const RECT r = wt::RectInParent(Dlg::MEBPort.hwnd());
  // The frame's position plus the control's own. At 15 twips per pixel the left edge, 240, is
  // pixel 16, the top, 1320, is pixel 88, and the width, 1215, is 81 pixels.
  EXPECT_EQ(r.left, wt::Px(120 + 120));
  EXPECT_EQ(r.top, wt::Px(600 + 720));
  EXPECT_EQ(r.right - r.left, wt::Px(1215));
  // Button types are numbers in the low bits and not separate flags, so the type is masked out and
  // compared as a whole.
  EXPECT_EQ(GetWindowLongW(Dlg::Frame1.hwnd(), GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
  // The frame lies at the bottom, its label above it, the boxes above that.
  EXPECT_EQ(GetWindow(Dlg::Frame1.hwnd(), GW_HWNDNEXT), nullptr);
  bool labelAboveFrame = false, boxAboveLabel = false;
  // GW_HWNDNEXT steps down the stacking order, so finding the label on the way from the box means
  // that the box lies above it.
  for (HWND w = Dlg::MEBPort.hwnd(); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w == Dlg::LabelPort.hwnd()) boxAboveLabel = true;
  for (HWND w = Dlg::LabelPort.hwnd(); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w == Dlg::Frame1.hwnd()) labelAboveFrame = true;
  EXPECT_TRUE(boxAboveLabel);
  EXPECT_TRUE(labelAboveFrame);
}

TEST_F(ToolkitTest, DialogStyleFormHasNoSystemMenuAndNoTaskbarEntry) {
  const HWND h = Dlg::Form.hwnd();
  const LONG style = GetWindowLongW(h, GWL_STYLE);
  // WS_CAPTION consists of two bits, so testing for a non-zero result would also accept a window
  // with just a border.
  EXPECT_TRUE((style & WS_CAPTION) == WS_CAPTION);
  EXPECT_FALSE(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_TRUE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  EXPECT_FALSE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  // Owned by a hidden window, not by another form.
  const HWND owner = GetWindow(h, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  EXPECT_FALSE(IsWindowVisible(owner));
  EXPECT_NE(owner, Win::Form.hwnd());
  // The ordinary form has no owner, so it does get its taskbar button.
  EXPECT_EQ(GetWindow(Win::Form.hwnd(), GW_OWNER), nullptr);
}

// ---------------------------------------------------------------------------------------
// Keyboard: Tab order, Enter, Esc, access keys

TEST_F(ToolkitTest, TabFollowsTheTabIndexesAndSkipsHiddenBoxes) {
  // The focus starts on the first tab stop of a newly loaded form, and Verify must be hidden for
  // the order below.
  Dlg::Form.Unload();
  ShowInFront(Dlg::Form);
  // A fresh form shows with the focus on its first tab stop.
  EXPECT_EQ(GetFocus(), Dlg::TextName.hwnd());
  // Tab indexes 2, 3, 5, 6, 7 and then round to 0. The label at 1 takes no focus and the Verify
  // box at 4 is hidden.
  const HWND forward[] = {Dlg::MEBPort.hwnd(), Dlg::TextRoot.hwnd(), Dlg::CmdOk.hwnd(),
                          Dlg::Command1.hwnd(), Dlg::CmdCancel.hwnd(), Dlg::TextName.hwnd()};
  for (HWND expected : forward) {
    wt::Tap(VK_TAB);
    EXPECT_TRUE(wt::PumpUntil([&] { return GetFocus() == expected; }, 2000));
  }
  // Backwards from the first stop wraps round to the last one.
  wt::Chord(VK_SHIFT, VK_TAB);
  EXPECT_TRUE(wt::PumpUntil([] { return GetFocus() == Dlg::CmdCancel.hwnd(); }, 2000));

  // Once visible, the box takes its place at index 4, between TextRoot and CmdOk.
  Dlg::TextVerify.SetVisible(true);
  Dlg::TextRoot.SetFocus();
  wt::Tap(VK_TAB);
  EXPECT_TRUE(wt::PumpUntil([] { return GetFocus() == Dlg::TextVerify.hwnd(); }, 2000));

  // Focus comes back where it was when the form is activated again.
  ShowInFront(Win::Form);
  ShowInFront(Dlg::Form);
  EXPECT_EQ(GetFocus(), Dlg::TextVerify.hwnd());
}

TEST_F(ToolkitTest, FocusComesBackAfterTheFormIsMinimisedAndRestored) {
  const HWND h = Win::Form.hwnd();
  struct Case {
    const char* how;
    void (*minimise)(HWND);
    void (*restore)(HWND);
  };
  const Case cases[] = {
      {"minimise and restore boxes", [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0); },
       [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_RESTORE, 0); }},
      {"minimised by the program, then shown", [](HWND w) { ShowWindow(w, SW_MINIMIZE); },
       [](HWND) { Win::Form.Show(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ShowInFront(Win::Form);
    // A form that merely focused its first stop after being restored would land on Edit and so
    // fail the check.
    Win::Go.SetFocus();  // not the first tab stop
    ASSERT_EQ(GetFocus(), Win::Go.hwnd());
    c.minimise(h);
    wt::Pump(50);
    ASSERT_TRUE(IsIconic(h));
    c.restore(h);
    // Both conditions are waited for together, since the focus may return later than the window.
    EXPECT_TRUE(wt::PumpUntil([&] { return !IsIconic(h) && GetFocus() == Win::Go.hwnd(); }, 2000));
  }
}

TEST_F(ToolkitTest, EnterEscAndAccessKeysPressTheirButtons) {
  // The focus target is a function, so the window handle is fetched when the case runs.
  struct Case {
    const char* keys;
    HWND (*focus)();
    void (*press)();
    const char* expected;  // "" for no click
  };
  const Case cases[] = {
      {"Enter in a box: the default button", [] { return Dlg::TextName.hwnd(); },
       [] { wt::Tap(VK_RETURN); }, "ok"},
      {"Enter on another button: that one", [] { return Dlg::Command1.hwnd(); },
       [] { wt::Tap(VK_RETURN); }, "defaults"},
      {"Esc: the cancel button", [] { return Dlg::TextName.hwnd(); },
       [] { wt::Tap(VK_ESCAPE); }, "cancel"},
      {"Space on a button", [] { return Dlg::CmdCancel.hwnd(); }, [] { wt::Tap(VK_SPACE); },
       "cancel"},
      {"Alt+D", [] { return Dlg::TextName.hwnd(); }, [] { wt::Chord(VK_MENU, 'D'); }, "defaults"},
  };
  ShowInFront(Dlg::Form);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Uses the system call directly, because the table supplies window handles and not toolkit
    // controls.
    SetFocus(c.focus());
    Dlg::events.clear();
    c.press();
    EXPECT_TRUE(wt::PumpUntil([] { return !Dlg::events.empty(); }, 2000));
    // Leaves time for a second click, so a key that pressed two buttons, or one button twice,
    // would be noticed.
    wt::Pump(50);
    EXPECT_EQ(Dlg::events, std::vector<std::string>({c.expected}));
  }

  // A label's access key moves the focus to the box after it.
  Dlg::TextName.SetFocus();
  wt::Chord(VK_MENU, 'T');
  EXPECT_TRUE(wt::PumpUntil([] { return GetFocus() == Dlg::MEBPort.hwnd(); }, 2000));

  // A disabled cancel button takes no Esc.
  Dlg::CmdCancel.SetEnabled(false);
  Dlg::events.clear();
  wt::Tap(VK_ESCAPE);
  // No event is expected, so there is nothing to wait for and a fixed pause has to do.
  wt::Pump(200);
  EXPECT_TRUE(Dlg::events.empty());
  // Dlg stays loaded after this test, and later ones need Esc to work again.
  Dlg::CmdCancel.SetEnabled(true);
}

// The dialog manager would move the focus from a button to the next window in the stacking
// order, labels and picture boxes included.
TEST_F(ToolkitTest, ArrowKeysOnAButtonMoveAlongTheTabStopsOnly) {
  Dlg::Form.Unload();  // the Verify box hidden again
  struct Case {
    const char* keys;
    tk::Form* form;
    tk::Control* from;
    WORD key;
    tk::Control* to;
  };
  // On Dlg the stops run 0, 3, 5 for TextName, TextRoot and CmdOk, with Verify at 4 hidden, so
  // Left from CmdOk reaches TextRoot. Win has two stops, Edit and Go, so Up and Down from Go both
  // end on Edit. The last case expects the focus to stay where it is.
  const Case cases[] = {
      {"Right: the next button", &Dlg::Form, &Dlg::CmdOk, VK_RIGHT, &Dlg::Command1},
      {"Down: the next button", &Dlg::Form, &Dlg::Command1, VK_DOWN, &Dlg::CmdCancel},
      {"Left: the box before, past the hidden one", &Dlg::Form, &Dlg::CmdOk, VK_LEFT, &Dlg::TextRoot},
      {"Right from the last stop: the first", &Dlg::Form, &Dlg::CmdCancel, VK_RIGHT, &Dlg::TextName},
      {"Down in a picture box: not onto its label", &Win::Form, &Win::Go, VK_DOWN, &Win::Edit},
      {"Up in a picture box", &Win::Form, &Win::Go, VK_UP, &Win::Edit},
      {"Left in a text box: the caret moves, not the focus", &Dlg::Form, &Dlg::TextRoot, VK_LEFT,
       &Dlg::TextRoot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ShowInFront(*c.form);
    c.from->SetFocus();
    ASSERT_EQ(GetFocus(), c.from->hwnd());
    wt::Tap(c.key);
    // A fixed pause and not a wait for the target: in the case where the focus must stay, such a
    // wait would succeed at once and prove nothing.
    wt::Pump(100);
    EXPECT_EQ(GetFocus(), c.to->hwnd());
  }
}

TEST_F(ToolkitTest, ButtonAccessKeysReachIntoPictureBoxes) {
  ShowInFront(Win::Form);
  Win::Edit.SetFocus();
  const int before = Win::buttonClicks;
  // The button is a child of the picture box and not of the form, so the search for the access key
  // has to go one level deeper.
  wt::Chord(VK_MENU, 'G');
  EXPECT_TRUE(wt::PumpUntil([&] { return Win::buttonClicks == before + 1; }, 2000));
  // Unlike a frame, a picture box is the real parent window of its controls.
  EXPECT_EQ(GetParent(Win::Go.hwnd()), Win::Band.hwnd());
}

// ---------------------------------------------------------------------------------------
// Menus

TEST_F(ToolkitTest, MenusCarryTheirCaptionsShortcutsAndSeparators) {
  const HMENU bar = GetMenu(Win::Form.hwnd());
  ASSERT_NE(bar, nullptr);
  wchar_t text[64];
  GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"&Tools");
  const HMENU tools = GetSubMenu(bar, 0);
  // The separator counts as an item, so Other is at position 2.
  ASSERT_EQ(GetMenuItemCount(tools), 3);
  GetMenuStringW(tools, 0, text, 64, MF_BYPOSITION);
  // Windows sets the text after a tab character apart in a menu, which is where shortcut keys are
  // shown.
  EXPECT_STREQ(text, L"&Go\tCtrl+G");
  EXPECT_TRUE(GetMenuState(tools, 1, MF_BYPOSITION) & MF_SEPARATOR);
  GetMenuStringW(tools, 2, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"&Other");
}

TEST_F(ToolkitTest, ShortcutKeysFollowTheEnabledStateOfItemAndTopMenu) {
  ShowInFront(Win::Form);
  const HMENU bar = GetMenu(Win::Form.hwnd());
  // Presses Ctrl+G, pauses and returns the running total. The fixed pause suits the cases that
  // expect no click as well as those that do.
  auto ctrlG = [] {
    wt::Chord(VK_CONTROL, 'G');
    wt::Pump(200);
    return Win::goes;
  };
  int goes = Win::goes;
  EXPECT_EQ(ctrlG(), goes + 1);

  // The item itself stays enabled here; greying the top menu has to be enough to switch off its
  // shortcut.
  Win::mnuTools.SetEnabled(false);
  EXPECT_FALSE(Win::mnuTools.Enabled());
  EXPECT_TRUE(GetMenuState(bar, 0, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_EQ(ctrlG(), goes + 1);
  Win::mnuTools.SetEnabled(true);
  EXPECT_FALSE(GetMenuState(bar, 0, MF_BYPOSITION) & MF_GRAYED);

  Win::mnuGo.SetEnabled(false);
  EXPECT_EQ(ctrlG(), goes + 1);
  Win::mnuGo.SetEnabled(true);
  // The total rises from one to two: the presses while an item or its menu was disabled were
  // dropped, not saved up.
  EXPECT_EQ(ctrlG(), goes + 2);

  // Only the active form's shortcut keys count.
  ShowInFront(Dlg::Form);
  EXPECT_EQ(ctrlG(), goes + 2);

  // Access keys through the menu itself.
  ShowInFront(Win::Form);
  const int others = Win::others;
  // T opens the Tools menu and O picks Other inside it.
  wt::MenuKeys('T', 'O');
  EXPECT_TRUE(wt::PumpUntil([&] { return Win::others == others + 1; }, 2000));
}

// ---------------------------------------------------------------------------------------
// Mouse pointer and help

TEST_F(ToolkitTest, ScreenWidePointerOverridesEachControlsOwnCursor) {
  ShowInFront(Win::Form);
  const HCURSOR hand = Cursor(GetModuleHandleW(nullptr), IDC_POINTHAND);
  const HCURSOR wait = Cursor(nullptr, 32514);   // IDC_WAIT
  const HCURSOR ibeam = Cursor(nullptr, 32513);  // IDC_IBEAM
  ASSERT_NE(hand, nullptr);
  POINT overLabel = wt::CentreOf(Win::Hand.hwnd());
  POINT overEdit = wt::CentreOf(Win::Edit.hwnd());
  // Moves the mouse to the point and waits for the expected cursor, as the window sets it in
  // answer to a mouse message.
  auto cursorAt = [](POINT p, HCURSOR expected) {
    wt::MouseTo(p);
    return wt::PumpUntil([&] { return GetCursor() == expected; }, 2000);
  };
  EXPECT_TRUE(cursorAt(overLabel, hand));
  EXPECT_TRUE(cursorAt(overEdit, ibeam));

  tk::SetMousePointer(tk::vbHourglass);
  // Puts a different cursor in place, so the hourglass seen afterwards must come from the window
  // under the mouse.
  SetCursor(ibeam);
  // The mouse is moved by one pixel so that its position really changes and the window is asked
  // for its cursor again.
  overLabel.x += 1;
  EXPECT_TRUE(cursorAt(overLabel, wait));
  SetCursor(ibeam);
  overEdit.x += 1;
  EXPECT_TRUE(cursorAt(overEdit, wait));

  tk::SetMousePointer(tk::vbDefault);
  overLabel.x -= 1;
  EXPECT_TRUE(cursorAt(overLabel, hand));

  // A label with a click handler takes real clicks.
  const int clicks = Win::labelClicks;
  wt::Clicks(overLabel, 1);
  EXPECT_TRUE(wt::PumpUntil([&] { return Win::labelClicks == clicks + 1; }, 2000));
}

TEST_F(ToolkitTest, F1OpensTheHelpFileForTheActiveForm) {
  const std::wstring log = wt::InFolder(L"winhlp32.log");
  // Removes the log of an earlier run, so that the one line waited for below belongs to this key
  // press.
  DeleteFileW(log.c_str());
  const std::wstring previous = tk::HelpFile();
  tk::SetHelpFile(wt::InFolder(L"toolkit.hlp"));
  ShowInFront(Win::Form);
  tk::SendF1();
  EXPECT_TRUE(wt::PumpUntil([&] { return wt::ReadLines(log).size() == 1; }, 10000));
  // Restored before the assertions, since a failing ASSERT_EQ leaves the test at once and would
  // keep the test's help file set.
  tk::SetHelpFile(previous);
  const auto lines = wt::ReadLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "11 " + QV::ToAnsi(wt::InFolder(L"toolkit.hlp")));  // HELP_FINDER
}

// ---------------------------------------------------------------------------------------
// Program-wide services

TEST(ToolkitProgram, ArgumentTextSkipsTheProgramNameAndKeepsTheRestWhole) {
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* argumentText;
  };
  // A quoted name ends at its closing quote, so text may follow it directly, as in the case giving
  // "x y"; an unquoted one ends at a space or tab. Blanks before the arguments are skipped, those
  // inside and after them are kept. A quote that is not closed takes the whole line as the name.
  const Case cases[] = {
      {L"QVServer.exe", L""},
      {L"QVServer.exe ", L""},
      {L"QVServer.exe abc", L"abc"},
      {L"C:\\Quorvane\\QVServer.exe   a  b  ", L"a  b  "},
      {L"\"C:\\Program Files\\Quorvane\\QVServer.exe\" -SETUP", L"-SETUP"},
      {L"\"C:\\a b\\QVServer.exe\"", L""},
      {L"\"C:\\a b\\QVServer.exe\"x y", L"x y"},
      {L"QVServer.exe\t-SETUP\t", L"-SETUP\t"},
      {L"\"unterminated quote", L""},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QV::ToAnsi(c.commandLine));
    EXPECT_EQ(tk::ArgumentText(c.commandLine), c.argumentText);
  }
}

TEST(ToolkitProgram, FolderOfKeepsTheBackslashOfARootOnly) {
  struct Case {
    const wchar_t* modulePath;
    const wchar_t* folder;
  };
  const Case cases[] = {
      {L"C:\\QVServer.exe", L"C:\\"},
      {L"d:\\QVServer.exe", L"d:\\"},
      {L"C:\\Quorvane\\QVServer.exe", L"C:\\Quorvane"},
      {L"C:\\Program Files\\Quorvane\\QVServer.exe", L"C:\\Program Files\\Quorvane"},
      {L"\\\\server\\share\\QVServer.exe", L"\\\\server\\share\\"},
      {L"\\\\server\\share\\Quorvane\\QVServer.exe", L"\\\\server\\share\\Quorvane"},
      {L"\\\\?\\C:\\QVServer.exe", L"\\\\?\\C:\\"},
      {L"\\\\?\\C:\\Quorvane\\QVServer.exe", L"\\\\?\\C:\\Quorvane"},
      {L"\\\\?\\UNC\\server\\share\\QVServer.exe", L"\\\\?\\UNC\\server\\share\\"},
      {L"\\\\?\\UNC\\server\\share\\Quorvane\\QVServer.exe", L"\\\\?\\UNC\\server\\share\\Quorvane"},
      {L"\\QVServer.exe", L"\\"},
      {L"QVServer.exe", L""},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QV::ToAnsi(c.modulePath));
    EXPECT_EQ(tk::FolderOf(c.modulePath), c.folder);
  }
}

// Runs only as a child of the next test; QV_CHILD holds the folder that it expects.
TEST(ToolkitChild, AppPath) {
  const char* expected = std::getenv("QV_CHILD");
  // Without the variable this is an ordinary run of the test program, which has no expected folder
  // to compare.
  if (!expected) GTEST_SKIP() << "runs as a child process only";
  EXPECT_EQ(QV::ToAnsi(tk::AppPath()), expected);
}

TEST(ToolkitProgram, AppPathOfAProgramInADriveRootIsThatRoot) {
  // The root of the system's drive; this run's prefix is a scratch copy.
  wchar_t windows[MAX_PATH] = L"";
  // More than three characters means that there is a folder name behind the root, as in
  // C:\windows.
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 3u);
  const std::wstring root(windows, 3);
  ASSERT_EQ(root.substr(1), L":\\");
  const std::wstring copy = root + L"qv_root_test.exe";
  // FALSE lets the copy overwrite one left by an earlier run.
  ASSERT_TRUE(CopyFileW(ExePath().c_str(), copy.c_str(), FALSE));
  // The root goes along as the role, so the child compares its own AppPath with it. Exit code 0
  // means that its test passed.
  EXPECT_EQ(RunChild(copy, L"ToolkitChild.AppPath", root), 0u);
  DeleteFileW(copy.c_str());
}

TEST(ToolkitProgram, NameFolderScreenAndTwipsPerPixel) {
  // The name comes without its extension, and the check holds only if the test program is called
  // windows_test.
  EXPECT_EQ(tk::ExeName(), L"windows_test");
  EXPECT_EQ(tk::AppPath(), testsupport::ExeFolder());
  const float tpp = wt::Tpp();
  EXPECT_FLOAT_EQ(tk::TwipsPerPixelX(), tpp);
  EXPECT_FLOAT_EQ(tk::TwipsPerPixelY(), tpp);
  // Screen sizes are in twips: 1920 pixels at 15 twips per pixel give 28800.
  EXPECT_FLOAT_EQ(tk::ScreenWidth(), GetSystemMetrics(SM_CXSCREEN) * tpp);
  EXPECT_FLOAT_EQ(tk::ScreenHeight(), GetSystemMetrics(SM_CYSCREEN) * tpp);
  if (const char* dpi = std::getenv("QV_LOGPIXELS")) {
    // An inch has 1440 twips, so 96 dots per inch give 15 twips per pixel and 120 give 12. The
    // check is made when the environment names the resolution.
    EXPECT_FLOAT_EQ(tpp, 1440.0f / std::atoi(dpi));
  }
}

// Runs only as a child of the next test, which tells it what to expect.
TEST(ToolkitChild, PrevInstance) {
  const char* role = std::getenv("QV_CHILD");
  if (!role) GTEST_SKIP() << "runs as a child process only";
  // The role "second" expects an earlier instance to be found; any other role expects none.
  EXPECT_EQ(tk::PrevInstance(), std::string(role) == "second");
}

TEST(ToolkitProgram, PrevInstanceSeesACopyOfTheSameExecutableOnly) {
  EXPECT_FALSE(tk::PrevInstance());  // the first copy of this program in its prefix
  // This process is still running while it waits for the child, so the child has to find it.
  EXPECT_EQ(RunChild(ExePath(), L"ToolkitChild.PrevInstance", L"second"), 0u);
  // The same program in another folder is another program.
  const std::wstring folder = wt::InFolder(L"elsewhere");
  CreateDirectoryW(folder.c_str(), nullptr);
  // The file name is kept the same, so the folder is the one thing that sets this copy apart.
  const std::wstring copy = folder + L"\\windows_test.exe";
  ASSERT_TRUE(CopyFileW(ExePath().c_str(), copy.c_str(), FALSE));
  // Started while this process runs, the copy still has to report that it is the first.
  EXPECT_EQ(RunChild(copy, L"ToolkitChild.PrevInstance", L"first"), 0u);
}

