/*
 * Declares the setup dialog and the rules that run while the user types. Loading, defaults,
 * validation and saving are done by SMMain, which reads and writes these controls directly. The
 * change handlers run for text set by code as well as for typing, so filling the dialog triggers
 * them too, and SMMain orders its steps around that. The two port boxes keep their last accepted
 * text here so that a refused edit can be put back.
 */
#include "console/FSetup.h"

#include "console/SMMain.h"
#include "resources/resource.h"
#include "settings/QV.h"
#include "settings/QVSetup.h"
#include "settings/QVWin.h"
#include "toolkit/App.h"

namespace FSetup {

namespace {
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kPurple = RGB(128, 0, 128);

tk::Props FrameProps(const wchar_t* caption) { return tk::Props().Caption(caption).ForeColor(kNavy); }

// A field label takes the tab index of the box it names, so that its access key moves the
// focus into that box.
tk::Props FieldLabel(const wchar_t* caption, int tabIndex) {
  return tk::Props().Caption(caption).ForeColor(kBlue).Transparent().TabIndex(tabIndex);
}

// The face is set here because the form's own font is bold, while the buttons use the plain one.
tk::Props ButtonProps(const wchar_t* caption, int tabIndex, tk::Handler click) {
  return tk::Props().Caption(caption).FontFace(L"Arial", 9).TabIndex(tabIndex).OnClick(click);
}
}  // namespace

// The fallback for a refused edit. The HTTP text is stored at the end of each change and after
// loading; the SMTP text is stored only when an edit is accepted.
std::wstring LastPortText;
std::wstring LastSmtpPortText;

tk::Form Form(tk::FormProps()
                  .ClientSize(8415, 5775)
                  .BorderStyle(tk::Border::FixedDialog)
                  .ControlBox(false)
                  .ShowInTaskbar(false)
                  .FontFace(L"Arial", 9, true)
                  .Icon(IDI_QVSERVER)
                  .OnLoad(Form_Load)
                  .OnUnload(Form_Unload));

// Declared top left to bottom right; positions inside a frame are relative to it.
tk::Label Label1(Form, nullptr, {120, 180, 7950, 330},
                 tk::Props()
                     .Caption(L"Quorvane Setup")
                     .ForeColor(kPurple)
                     .Transparent()
                     .FontFace(L"Arial", 12, true)
                     .Alignment(tk::Align::Center));

tk::Frame Frame2(Form, nullptr, {120, 600, 3975, 3135}, FrameProps(L" Web Server Setup "));
tk::Label Label2_1(Form, &Frame2, {120, 360, 1530, 345}, FieldLabel(L"Path &Alias:", 0));
tk::TextBox TextPath(Form, &Frame2, {120, 720, 3700, 350}, tk::Props().MaxLength(256).TabIndex(0));
tk::Label Label3(Form, &Frame2, {120, 1320, 1530, 345}, FieldLabel(L"H&ost Name:", 1));
tk::TextBox TextServerName(Form, &Frame2, {120, 1680, 3700, 350},
                           tk::Props().TabIndex(1).OnKeyPress(TextServerName_KeyPress));
tk::Label Label4(Form, &Frame2, {120, 2280, 1530, 375}, FieldLabel(L"CodeBase &URL:", 2));
tk::TextBox TextBase(Form, &Frame2, {120, 2640, 3700, 350},
                     tk::Props().TabIndex(2).OnKeyPress(TextBase_KeyPress));

tk::Frame Frame3(Form, nullptr, {120, 3840, 3975, 1215}, FrameProps(L" Smarthost Setup "));
tk::Label Label5(Form, &Frame3, {120, 360, 2895, 375}, FieldLabel(L"(&SMTP) Mail Server:", 3));
tk::TextBox TextSMTP(Form, &Frame3, {120, 720, 3700, 350},
                     tk::Props().TabIndex(3).OnKeyPress(TextSMTP_KeyPress));

tk::Frame Frame1(Form, nullptr, {4320, 600, 3975, 1215}, FrameProps(L" Server Ports "));
tk::Label Label2_0(Form, &Frame1, {120, 360, 1170, 345}, FieldLabel(L"H&TTP Port:", 4));
// Five characters still allow values up to 99999, so the change handler has to check the upper
// limit itself.
tk::TextBox MEBPort(Form, &Frame1, {120, 720, 1215, 345},
                    tk::Props().Alignment(tk::Align::Right).MaxLength(5).TabIndex(4).OnChange(
                        MEBPort_Change));
tk::Label Label2_5(Form, &Frame1, {2640, 360, 1170, 345}, FieldLabel(L"S&MTP Port:", 5));
tk::TextBox MEBSMTPPort(Form, &Frame1, {2640, 720, 1215, 345},
                        tk::Props().Alignment(tk::Align::Right).MaxLength(5).TabIndex(5).OnChange(
                            MEBSMTPPort_Change));

tk::Frame Frame4(Form, nullptr, {4320, 2880, 3975, 2175}, FrameProps(L" Administrator Setup "));
tk::Label Label2_6(Form, &Frame4, {120, 360, 1530, 345}, FieldLabel(L"&Email Address:", 6));
tk::TextBox TextEmail(Form, &Frame4, {120, 720, 3735, 345}, tk::Props().TabIndex(6));
tk::Label Label2_2(Form, &Frame4, {120, 1320, 1290, 345}, FieldLabel(L"&Password:", 7));
// The eight characters match the upper length that OK accepts.
tk::TextBox TextRoot(Form, &Frame4, {120, 1680, 1300, 350},
                     tk::Props().PasswordChar(L'*').MaxLength(8).TabIndex(7).OnChange(
                         TextRoot_Change));
tk::Label Label2_3(Form, &Frame4, {2520, 1320, 1050, 345}, FieldLabel(L"&Verify:", 8).Hidden());
// Starts hidden and appears with its label once the password text changes; OK reads it only in
// that case.
tk::TextBox TextVerify(Form, &Frame4, {2520, 1680, 1300, 350},
                       tk::Props().PasswordChar(L'*').MaxLength(8).TabIndex(8).Hidden());

// Enter triggers OK, and Esc triggers Cancel through the matching setting on that button.
tk::Button CmdOk(Form, nullptr, {1740, 5280, 900, 375},
                 ButtonProps(L"&Ok", 9, CmdOk_Click).Default());
tk::Button Command1(Form, nullptr, {3075, 5280, 900, 375},
                    ButtonProps(L"&Defaults", 10, Command1_Click));
tk::Button CmdCancel(Form, nullptr, {4395, 5280, 900, 375},
                     ButtonProps(L"&Cancel", 11, CmdCancel_Click).Cancel());
tk::Button CmdHelp(Form, nullptr, {5700, 5280, 900, 375}, ButtonProps(L"&Help", 12, CmdHelp_Click));

// Maps the control array's numbers to separate objects. There is no element 4; it and any other
// unlisted index give the same label as 6.
tk::Label& Label2(int index) {
  switch (index) {
    case 0: return Label2_0;
    case 1: return Label2_1;
    case 2: return Label2_2;
    case 3: return Label2_3;
    case 5: return Label2_5;
    default: return Label2_6;
  }
}

void Form_Load() {
  // Filling the boxes runs the change handlers nested inside this call, so the port text is
  // recorded only after it returns.
  SMMain::SetupFormLoad();
  // The SMTP box's own rule took its text when the load set it.
  LastPortText = MEBPort.Text();
}

// In service mode the dialog is all there is to the console: closing it ends the program.
void Form_Unload(std::int16_t& cancel) {
  if (QV::ServiceInstalled) tk::End();
}

// Keeps the codebase URL in step with the port. Typing 8080 passes the host followed by :8080 to
// the URL builder, while 80 passes the host alone. Typing 40000 beeps and puts 4000 back.
void MEBPort_Change() {
  const std::wstring text = MEBPort.Text();
  // Ends the nested run: after a refusal the box again equals the stored text, so the codebase is
  // left alone.
  if (text != LastPortText) {
    const double value = SMMain::PortValue(text);
    // Ports are stored as signed 16-bit numbers, so 32767 is the largest that fits.
    if (value >= 32768) {
      tk::Beep();
      MEBPort.SetText(LastPortText);  // runs this rule again, nested
    } else {
      // The host from the loaded record, not the Host Name box; the port as typed.
      const std::wstring& host = SMMain::DialogSetup.ServerName;
      TextBase.SetText(QVSetup::MakeCodeBaseURL(value == 80 ? host : host + L":" + text));
    }
  }
  // Reads the box again instead of using the local copy, which still holds the rejected text after
  // a refusal.
  LastPortText = MEBPort.Text();
}

// Same limit as for the HTTP port, but nothing else depends on this one. The text is stored only
// when accepted, so the stored value can be put back at any time.
void MEBSMTPPort_Change() {
  const std::wstring text = MEBSMTPPort.Text();
  if (SMMain::PortValue(text) >= 32768) {
    MEBSMTPPort.SetText(LastSmtpPortText);  // the nested run accepts it
    tk::Beep();
  } else {
    LastSmtpPortText = text;
  }
}

void TextRoot_Change() { SMMain::ShowPasswordVerify(); }

// Both helpers change the key code in place, so the second sees what the first left.
void TextServerName_KeyPress(std::int16_t& keyAscii) {
  QVWin::KeyToLower(keyAscii);
  QVWin::KeyNoSpace(keyAscii);
}

void TextSMTP_KeyPress(std::int16_t& keyAscii) {
  QVWin::KeyToLower(keyAscii);
  QVWin::KeyNoSpace(keyAscii);
}

// Case is kept here, unlike in the host and mail boxes, because the path of a URL can be
// case-sensitive.
void TextBase_KeyPress(std::int16_t& keyAscii) { QVWin::KeyNoSpace(keyAscii); }

void CmdOk_Click() { SMMain::SetupOK(); }

void Command1_Click() { SMMain::SetupDefaults(); }

// Nothing is saved. Edits and applied defaults are lost, since the next load reads the stored
// setup again.
void CmdCancel_Click() { Form.Unload(); }

// F1 to the active window, the dialog, which opens the help file.
void CmdHelp_Click() { tk::SendF1(); }

}  // namespace FSetup
