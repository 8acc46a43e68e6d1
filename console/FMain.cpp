/*
 * Declares the main window and wires its events, with almost no logic of its own. Loading, login,
 * close requests and the timer go to SMMain, which holds the state and makes the decisions, while
 * Setup and About just show their forms. Exit takes the same route as the close button: an unload
 * request that SMMain can refuse, and the program ends once one is let through. The timer belongs
 * to that route, since it watches for the engine to stop after the user has confirmed.
 */
#include "console/FMain.h"

#include "console/FAbout.h"
#include "console/FSetup.h"
#include "console/SMMain.h"
#include "resources/resource.h"
#include "toolkit/App.h"

namespace FMain {

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 192);
}  // namespace

// The size is fixed and there is no maximise button, which suits a layout that is computed once,
// at load.
tk::Form Form(tk::FormProps()
                  .ClientSize(4575, 5025)
                  .BorderStyle(tk::Border::FixedSingle)
                  .ControlBox(true)
                  .MinButton(true)
                  .MaxButton(false)
                  .BackColor(kWhite)
                  .FontFace(L"MS Sans Serif", 8.25f)
                  .Icon(IDI_QVSERVER)
                  .OnLoad(Form_Load)
                  .OnQueryUnload(Form_QueryUnload)
                  .OnUnload(Form_Unload));

tk::PictureBox Picture2(Form, nullptr, {0, 0, 2175, 465},
                        tk::Props().BackColor(kWhite).Picture(IDB_BANNER));
// Sits at the corner only until the load handler centres it above the blue band, using the size it
// took from its picture.
tk::PictureBox Picture1(Form, nullptr, {0, 0, 4320, 2955},
                        tk::Props().BackColor(kWhite).Picture(IDB_PRODUCT).AutoSize());
tk::PictureBox Picture4(Form, nullptr, {0, 4440, 4575, 612},
                        tk::Props().BackColor(kBlack).Border());
tk::Label Label1(Form, &Picture4, {0, 45, 4575, 255},
                 tk::Props()
                     .Caption(L"Access Quorvane via your web browser:")
                     .ForeColor(kWhite)
                     .Alignment(tk::Align::Center)
                     .Transparent());
// The caption is also working data: the shutdown steps read it back to restore the shortcut if
// they fail, so it must hold the bare address whenever a shutdown can be confirmed.
tk::Label ServerURL(Form, &Picture4, {0, 270, 4575, 255},
                    tk::Props()
                        .ForeColor(kWhite)
                        .FontFace(L"Arial", 9.75f, true)
                        .Alignment(tk::Align::Center)
                        .Transparent()
                        .AutoSize()
                        .MousePointer(IDC_POINTHAND)
                        .OnClick(ServerURL_Click)
                        .OnDblClick(ServerURL_DblClick));
tk::PictureBox Picture3(Form, nullptr, {0, 3720, 4575, 612}, tk::Props().BackColor(kBlue));
// Login comes before Setup in the tab order.
tk::Button Command1(Form, &Picture3, {301, 120, 1092, 372},
                    tk::Props().Caption(L"&Setup").TabIndex(1).OnClick(Command1_Click));
tk::Button Command3(Form, &Picture3, {3181, 120, 1092, 372},
                    tk::Props().Caption(L"&Login").TabIndex(0).OnClick(Command3_Click));
// Gets its interval during start-up but stays disabled until a shutdown has been confirmed and the
// marker file written.
tk::Timer TSetup(Form, TSetup_Timer);
tk::Label lblCopyright(Form, nullptr, {360, 3480, 3855, 255},
                       tk::Props()
                           .BackColor(kWhite)
                           .ForeColor(tk::SystemColor(COLOR_WINDOWTEXT))
                           .Alignment(tk::Align::Center));

// Both top-level menus are disabled while start-up loads the setup, and again while a shutdown is
// pending.
tk::MenuItem mnuFile(Form, nullptr, L"&File");
tk::MenuItem mnuSetup(Form, &mnuFile, L"&Setup", mnuSetup_Click, tk::Ctrl('S'));
tk::MenuItem s11(Form, &mnuFile, L"-");
tk::MenuItem mnuExit(Form, &mnuFile, L"E&xit", mnuExit_Click, tk::Ctrl('Q'));
tk::MenuItem mnuHelp(Form, nullptr, L"&Help");
tk::MenuItem mnuDlgWinHelp(Form, &mnuHelp, L"&Contents", mnuDlgWinHelp_Click);
tk::MenuItem s1(Form, &mnuHelp, L"-");
tk::MenuItem mnuAbout(Form, &mnuHelp, L"&About Quorvane", mnuAbout_Click);

void Form_Load() { SMMain::MainFormLoad(); }

// Every close request, whatever its source, goes through the shutdown handshake.
void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode) {
  // The callee answers through cancel: 1 keeps the window open, 0 lets it close.
  SMMain::FormQueryUnloadMain(cancel, unloadMode);
}

// Closing the main window ends the program, taking every other window with it.
void Form_Unload(std::int16_t& cancel) { tk::End(); }

// Never blocks: the main window stays usable beside the dialog.
void Command1_Click() { FSetup::Form.Show(); }

void Command3_Click() { SMMain::OpenLogin(); }

void ServerURL_Click() { SMMain::OpenLogin(); }

void ServerURL_DblClick() { SMMain::OpenLogin(); }

void mnuSetup_Click() { FSetup::Form.Show(); }

// Asks for an unload and does not end the program directly, so that the confirmation and the wait
// for the engine also apply here.
void mnuExit_Click() { Form.Unload(); }

// F1 reaches the window as a real keystroke and opens the help file.
void mnuDlgWinHelp_Click() { tk::SendF1(); }

void mnuAbout_Click() { FAbout::Form.Show(); }

void TSetup_Timer() { SMMain::CheckTerminated(); }

}  // namespace FMain
