/*
 * Builds the About window from static control objects and lays it out each time the form loads.
 * The load handler works from the actual sizes of the form and picture, so the coordinates it sets
 * replace the declared ones. The main window's Help menu shows the form, and OK unloads it.
 */
#include "console/FAbout.h"

#include "console/SMMain.h"
#include "resources/resource.h"
#include "settings/QV.h"
#include "toolkit/App.h"

namespace FAbout {

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 192);
}  // namespace

// No control box: no system menu and no close button. Esc does nothing here: OK is
// neither the default nor the cancel button.
tk::Form Form(tk::FormProps()
                  .ClientSize(4575, 4335)
                  .BorderStyle(tk::Border::FixedSingle)
                  .ControlBox(false)
                  .BackColor(kWhite)
                  .FontFace(L"MS Sans Serif", 8.25f)
                  .Icon(IDI_QVSERVER)
                  .OnLoad(Form_Load));

// Declared in tab order.
tk::PictureBox Picture3(Form, nullptr, {0, 3720, 4575, 615}, tk::Props().BackColor(kBlue));
// The button is a child of the blue band, so its 120 counts from the band's top edge, and the band
// has to be constructed first.
tk::Button CmdOk(Form, &Picture3, {1680, 120, 1005, 375},
                 tk::Props().Caption(L"&Ok").FontFace(L"Arial", 9).OnClick(CmdOk_Click));
tk::PictureBox Picture4(Form, nullptr, {0, 0, 2175, 495},
                        tk::Props().BackColor(kWhite).Picture(IDB_BANNER));
tk::Label lblCopyright(Form, nullptr, {360, 3480, 3615, 255},
                       tk::Props()
                           .BackColor(kWhite)
                           .ForeColor(tk::SystemColor(COLOR_WINDOWTEXT))
                           .FontFace(L"MS Sans Serif", 8.25f)
                           .Alignment(tk::Align::Center));
tk::PictureBox Picture2(Form, nullptr, {240, 480, 4320, 2955},
                        tk::Props().BackColor(kWhite).Picture(IDB_PRODUCT).AutoSize());

void Form_Load() { FormLoadAbout(); }

void FormLoadAbout() {
  tk::SetMousePointer(tk::vbHourglass);
  Form.SetCaption(L"Quorvane 1.5 - About");
  Form.SetTop((tk::ScreenHeight() - Form.Height()) / 2);
  Form.SetLeft((tk::ScreenWidth() - Form.Width()) / 2);
  Picture3.SetWidth(Form.Width());
  Picture2.SetLeft((Form.Width() - Picture2.Width()) / 2);
  // Centres the picture between the window's top and the blue band. With the band at 3720 and a
  // height of 2955 that gives a top of about 382. The picture sizes itself, so its height is read
  // here and not assumed.
  Picture2.SetTop((Picture3.Top() - Picture2.Height()) / 2);
  CmdOk.SetLeft((Form.Width() - CmdOk.Width()) / 2);
  lblCopyright.SetLeft((Form.Width() - lblCopyright.Width()) / 2);
  lblCopyright.SetCaption(SMMain::CopyrightText());
  tk::SetMousePointer(tk::vbDefault);
}

void CmdOk_Click() { Form.Unload(); }

}  // namespace FAbout
