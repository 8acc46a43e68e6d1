// The setup dialog as a window: its layout, look and keyboard, its Help button, and how the
// main window opens it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fsetup_helpers.h"
#include "support/Process.h"

namespace {

using namespace fst;

// An icon drawn on white, pixel by pixel, so that two icon handles can be compared.
std::vector<COLORREF> IconPixels(HICON icon, int size) {
  if (!icon) return {};
  return wt::DrawnPixels(size, size, [&](HDC memory, HDC) {
    RECT all{0, 0, size, size};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(memory, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  });
}

// What the dialog answers a label or frame that asks for its colours.
struct StaticColours {
  COLORREF text;
  int backgroundMode;
};
StaticColours ColoursOf(HWND control) {
  HDC dc = GetDC(control);
  SendMessageW(GetParent(control), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(control));
  const StaticColours c{GetTextColor(dc), GetBkMode(dc)};
  ReleaseDC(control, dc);
  return c;
}

void Paint(HWND form) {
  RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  wt::Pump(100);
}

enum class Look { Dialog, Button, Heading };

}  // namespace

// ---------------------------------------------------------------------------------------
// Layout

TEST_F(SetupDialogTest, EveryControlWhereTheTableSaysWithItsTextAndFont) {
  using namespace FSetup;
  struct Row {
    const char* name;
    tk::Control* control;
    tk::Control* frame;  // the frame whose position adds to the control's, or null
    float left, top, width, height;
    const wchar_t* text;  // null for text boxes, which the fill sets
    Look look;
  };
  const Row rows[] = {
      {"Label1", &Label1, nullptr, 120, 180, 7950, 330, L"Quorvane Setup", Look::Heading},
      {"Frame2", &Frame2, nullptr, 120, 600, 3975, 3135, L" Web Server Setup ", Look::Dialog},
      {"Label2(1)", &Label2(1), &Frame2, 120, 360, 1530, 345, L"Path &Alias:", Look::Dialog},
      {"TextPath", &TextPath, &Frame2, 120, 720, 3700, 350, nullptr, Look::Dialog},
      {"Label3", &Label3, &Frame2, 120, 1320, 1530, 345, L"H&ost Name:", Look::Dialog},
      {"TextServerName", &TextServerName, &Frame2, 120, 1680, 3700, 350, nullptr, Look::Dialog},
      {"Label4", &Label4, &Frame2, 120, 2280, 1530, 375, L"CodeBase &URL:", Look::Dialog},
      {"TextBase", &TextBase, &Frame2, 120, 2640, 3700, 350, nullptr, Look::Dialog},
      {"Frame3", &Frame3, nullptr, 120, 3840, 3975, 1215, L" Smarthost Setup ", Look::Dialog},
      {"Label5", &Label5, &Frame3, 120, 360, 2895, 375, L"(&SMTP) Mail Server:", Look::Dialog},
      {"TextSMTP", &TextSMTP, &Frame3, 120, 720, 3700, 350, nullptr, Look::Dialog},
      {"Frame1", &Frame1, nullptr, 4320, 600, 3975, 1215, L" Server Ports ", Look::Dialog},
      {"Label2(0)", &Label2(0), &Frame1, 120, 360, 1170, 345, L"H&TTP Port:", Look::Dialog},
      {"MEBPort", &MEBPort, &Frame1, 120, 720, 1215, 345, nullptr, Look::Dialog},
      {"Label2(5)", &Label2(5), &Frame1, 2640, 360, 1170, 345, L"S&MTP Port:", Look::Dialog},
      {"MEBSMTPPort", &MEBSMTPPort, &Frame1, 2640, 720, 1215, 345, nullptr, Look::Dialog},
      {"Frame4", &Frame4, nullptr, 4320, 2880, 3975, 2175, L" Administrator Setup ", Look::Dialog},
      {"Label2(6)", &Label2(6), &Frame4, 120, 360, 1530, 345, L"&Email Address:", Look::Dialog},
      {"TextEmail", &TextEmail, &Frame4, 120, 720, 3735, 345, nullptr, Look::Dialog},
      {"Label2(2)", &Label2(2), &Frame4, 120, 1320, 1290, 345, L"&Password:", Look::Dialog},
      {"TextRoot", &TextRoot, &Frame4, 120, 1680, 1300, 350, nullptr, Look::Dialog},
      {"Label2(3)", &Label2(3), &Frame4, 2520, 1320, 1050, 345, L"&Verify:", Look::Dialog},
      {"TextVerify", &TextVerify, &Frame4, 2520, 1680, 1300, 350, nullptr, Look::Dialog},
      {"CmdOk", &CmdOk, nullptr, 1740, 5280, 900, 375, L"&Ok", Look::Button},
      {"Command1", &Command1, nullptr, 3075, 5280, 900, 375, L"&Defaults", Look::Button},
      {"CmdCancel", &CmdCancel, nullptr, 4395, 5280, 900, 375, L"&Cancel", Look::Button},
      {"CmdHelp", &CmdHelp, nullptr, 5700, 5280, 900, 375, L"&Help", Look::Button},
  };
  // The run at 120 dots per inch is one.
  if (const char* dpi = std::getenv("QV_LOGPIXELS")) {
    ASSERT_FLOAT_EQ(wt::Tpp(), 1440.0f / std::atoi(dpi));
  }
  const HWND form = Form.hwnd();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const HWND h = r.control->hwnd();
    ASSERT_NE(h, nullptr);
    // Controls inside a frame are its siblings, placed over it.
    EXPECT_EQ(GetParent(h), form);
    float frameLeft = 0, frameTop = 0;  // the frame's own row
    for (const Row& f : rows)
      if (r.frame && f.control == r.frame) {
        frameLeft = f.left;
        frameTop = f.top;
      }
    const RECT rect = wt::RectInParent(h);
    EXPECT_EQ(rect.left, wt::Px(frameLeft + r.left));
    EXPECT_EQ(rect.top, wt::Px(frameTop + r.top));
    EXPECT_EQ(rect.right - rect.left, wt::Px(r.width));
    EXPECT_EQ(rect.bottom - rect.top, wt::Px(r.height));
    if (r.text) {
      EXPECT_EQ(testsupport::TextOf(h), r.text);
    }

    const LOGFONTW font = wt::FontOf(h);
    EXPECT_STREQ(font.lfFaceName, L"Arial");
    EXPECT_EQ(font.lfHeight, wt::PixelHeight(r.look == Look::Heading ? 12 : 9));
    EXPECT_EQ(font.lfWeight, r.look == Look::Button ? FW_NORMAL : FW_BOLD);
    EXPECT_FALSE(font.lfItalic);

    const bool hidden = r.control == &Label2(3) || r.control == &TextVerify;
    EXPECT_EQ(r.control->Visible(), !hidden);
  }
}

TEST_F(SetupDialogTest, BoxesAlignLimitAndMaskAsDesigned) {
  using namespace FSetup;
  struct Row {
    const char* name;
    tk::TextBox* box;
    bool right;
    int limit;  // 0: none of its own
    bool masked;
  };
  const Row rows[] = {
      {"TextPath", &TextPath, false, 256, false},
      {"TextServerName", &TextServerName, false, 0, false},
      {"TextBase", &TextBase, false, 0, false},
      {"TextSMTP", &TextSMTP, false, 0, false},
      {"MEBPort", &MEBPort, true, 5, false},
      {"MEBSMTPPort", &MEBSMTPPort, true, 5, false},
      {"TextEmail", &TextEmail, false, 0, false},
      {"TextRoot", &TextRoot, false, 8, true},
      {"TextVerify", &TextVerify, false, 8, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const HWND h = r.box->hwnd();
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    EXPECT_EQ((style & ES_RIGHT) != 0, r.right);
    EXPECT_FALSE(style & ES_CENTER);
    const LRESULT limit = SendMessageW(h, EM_GETLIMITTEXT, 0, 0);
    if (r.limit) {
      EXPECT_EQ(limit, r.limit);
    } else {
      EXPECT_GE(limit, 30000);
    }
    EXPECT_EQ((style & ES_PASSWORD) != 0, r.masked);
    EXPECT_EQ(SendMessageW(h, EM_GETPASSWORDCHAR, 0, 0), r.masked ? L'*' : 0);
    // Only the two port boxes refuse typed non-digits.
    EXPECT_EQ((style & ES_NUMBER) != 0, r.box == &MEBPort || r.box == &MEBSMTPPort);
  }

  // What a typed password shows on the screen: one "*" per character.
  Open();
  TextRoot.SetFocus();
  TypeOver(TextRoot, L"abc");
  EXPECT_EQ(TextRoot.Text(), L"abc");
  EXPECT_EQ(SendMessageW(TextRoot.hwnd(), EM_GETPASSWORDCHAR, 0, 0), L'*');
}

TEST_F(SetupDialogTest, WindowFrameCaptionIconAndSize) {
  using namespace FSetup;
  const HWND h = Form.hwnd();
  EXPECT_EQ(Form.Caption(), L"Quorvane 1.5 - Setup");
  RECT client{};
  GetClientRect(h, &client);
  EXPECT_EQ(client.right, wt::Px(8415));
  EXPECT_EQ(client.bottom, wt::Px(5775));

  const LONG style = GetWindowLongW(h, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(h, GWL_EXSTYLE);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_FALSE(style & WS_SYSMENU);  // no system menu, hence no close box either
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_TRUE(exStyle & WS_EX_DLGMODALFRAME);
  // Not in the taskbar: no taskbar style and owned by a window that never shows; not owned
  // by the main window, so that either can lie in front of the other.
  EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
  const HWND owner = GetWindow(h, GW_OWNER);
  ASSERT_NE(owner, nullptr);
  EXPECT_NE(owner, FMain::Form.hwnd());
  EXPECT_FALSE(IsWindowVisible(owner));

  Open();
  // Its edges do not resize it.
  RECT outer{};
  GetWindowRect(h, &outer);
  const POINT edges[] = {{outer.left, (outer.top + outer.bottom) / 2},
                         {outer.right - 1, (outer.top + outer.bottom) / 2},
                         {(outer.left + outer.right) / 2, outer.bottom - 1},
                         {outer.right - 1, outer.bottom - 1}};
  for (const POINT& p : edges) {
    const LRESULT hit = SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    EXPECT_TRUE(hit < HTSIZEFIRST || hit > HTSIZELAST) << "hit test " << hit;
  }
  // Centred on the screen by its outer size.
  const float tpp = wt::Tpp();
  const float W = (outer.right - outer.left) * tpp, H = (outer.bottom - outer.top) * tpp;
  EXPECT_EQ(outer.left, wt::Px((GetSystemMetrics(SM_CXSCREEN) * tpp - W) / 2));
  EXPECT_EQ(outer.top, wt::Px((GetSystemMetrics(SM_CYSCREEN) * tpp - H) / 2));

  // The program's icon, the main window's.
  for (WPARAM which : {ICON_BIG, ICON_SMALL}) {
    const int size = GetSystemMetrics(which == ICON_BIG ? SM_CXICON : SM_CXSMICON);
    const auto mine = IconPixels(reinterpret_cast<HICON>(SendMessageW(h, WM_GETICON, which, 0)), size);
    const auto main = IconPixels(
        reinterpret_cast<HICON>(SendMessageW(FMain::Form.hwnd(), WM_GETICON, which, 0)), size);
    ASSERT_FALSE(mine.empty());
    EXPECT_TRUE(mine == main) << "icon " << which;
  }
}

TEST_F(SetupDialogTest, ColoursOfFrameCaptionsLabelsAndHeadingOnTheScreen) {
  using namespace FSetup;
  Open();
  const HWND form = Form.hwnd();
  Paint(form);
  const COLORREF navy = RGB(0, 0, 128), blue = RGB(0, 0, 255), purple = RGB(128, 0, 128);
  struct Row {
    const char* name;
    tk::Control* control;
    COLORREF colour;
    bool caption;  // only the caption strip at the top of a frame
  };
  const Row rows[] = {
      {"Label1", &Label1, purple, false},       {"Frame2", &Frame2, navy, true},
      {"Frame3", &Frame3, navy, true},          {"Frame1", &Frame1, navy, true},
      {"Frame4", &Frame4, navy, true},          {"Label2(1)", &Label2(1), blue, false},
      {"Label3", &Label3, blue, false},         {"Label4", &Label4, blue, false},
      {"Label5", &Label5, blue, false},         {"Label2(0)", &Label2(0), blue, false},
      {"Label2(5)", &Label2(5), blue, false},   {"Label2(6)", &Label2(6), blue, false},
      {"Label2(2)", &Label2(2), blue, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const HWND h = r.control->hwnd();
    const StaticColours answer = ColoursOf(h);
    EXPECT_EQ(answer.text, r.colour);
    if (!r.caption) {
      EXPECT_EQ(answer.backgroundMode, TRANSPARENT);
    }
    RECT rect = wt::RectInParent(h);
    if (r.caption) rect.bottom = rect.top + wt::Px(330);
    const auto pixels = wt::Capture(form, rect);
    EXPECT_GT(std::count(pixels.begin(), pixels.end(), r.colour), 20);
    // Nothing in the default text colour: the text took the colour.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), GetSysColor(COLOR_BTNTEXT)), 0);
  }
  // A transparent label shows the dialog's face colour around its text.
  const auto label = wt::Capture(form, wt::RectInParent(Label3.hwnd()));
  EXPECT_EQ(label.front(), GetSysColor(COLOR_BTNFACE));

  // The heading's text sits in the middle of its full width.
  const RECT heading = wt::RectInParent(Label1.hwnd());
  const int width = heading.right - heading.left;
  const auto pixels = wt::Capture(form, heading);
  int first = width, last = -1;
  for (size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] == purple) {
      first = std::min(first, static_cast<int>(i % width));
      last = std::max(last, static_cast<int>(i % width));
    }
  ASSERT_GE(last, first);
  EXPECT_GT(first, width / 4);
  EXPECT_LE(std::abs((first + last) - (width - 1)), 4) << first << ".." << last << " of " << width;
  EXPECT_TRUE(GetWindowLongW(Label1.hwnd(), GWL_STYLE) & SS_CENTER);
}

// ---------------------------------------------------------------------------------------
// Keyboard

TEST_F(SetupDialogTest, TabRunsThroughTheBoxesThenTheButtonsWithVerifyOnlyWhileShown) {
  using namespace FSetup;
  StoreStandard();
  Open();
  EXPECT_EQ(Focus(), TextPath.hwnd());  // shown after a load
  tk::Control* order[] = {&TextServerName, &TextBase,  &TextSMTP,  &MEBPort, &MEBSMTPPort,
                          &TextEmail,      &TextRoot,  &CmdOk,     &Command1, &CmdCancel,
                          &CmdHelp,        &TextPath};
  for (tk::Control* next : order) {
    wt::Tap(VK_TAB);
    EXPECT_TRUE(wt::PumpUntil([&] { return Focus() == next->hwnd(); }, 2000));
  }
  wt::Chord(VK_SHIFT, VK_TAB);
  EXPECT_TRUE(wt::PumpUntil([&] { return Focus() == CmdHelp.hwnd(); }, 2000));

  // A change of the password shows the Verify box, which then takes its place.
  TextRoot.SetFocus();
  wt::Tap('X');
  ASSERT_TRUE(wt::PumpUntil([] { return VerifyShown(); }, 2000));
  wt::Tap(VK_TAB);
  EXPECT_TRUE(wt::PumpUntil([&] { return Focus() == TextVerify.hwnd(); }, 2000));
  wt::Tap(VK_TAB);
  EXPECT_TRUE(wt::PumpUntil([&] { return Focus() == CmdOk.hwnd(); }, 2000));
  wt::Chord(VK_SHIFT, VK_TAB);
  EXPECT_TRUE(wt::PumpUntil([&] { return Focus() == TextVerify.hwnd(); }, 2000));
}

TEST_F(SetupDialogTest, EnterPressesOkAndEscPressesCancel) {
  using namespace FSetup;
  StoreStandard();
  const auto before = StoredAll();

  // Enter in a box: OK checks, and the first failing rule is reported.
  Open();
  MEBPort.SetText(L"");
  TextEmail.SetFocus();
  boxes_->Queue(BoxAnswer::Click(IDOK));
  wt::Tap(VK_RETURN);
  EXPECT_TRUE(wt::PumpUntil([&] { return boxes_->seen().size() == 1; }, 3000));
  wt::Pump(100);
  auto seen = TakeBoxes();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, L"A positive non-zero port number is required.");
  EXPECT_TRUE(Shown());

  // Enter with every rule met: saved and closed.
  ASSERT_EQ(MEBPort.Text(), L"80");
  TextServerName.SetFocus();
  wt::Tap(VK_RETURN);
  EXPECT_TRUE(wt::PumpUntil([] { return !Loaded(); }, 3000));
  EXPECT_EQ(Stored(L"Port Number"), "80");

  // Esc: Cancel, which saves nothing.
  StoreStandard();
  Open();
  TextEmail.SetText(L"changed@tolvik.example");
  TextPath.SetFocus();
  const size_t marks = MarkerLines();
  wt::Tap(VK_ESCAPE);
  EXPECT_TRUE(wt::PumpUntil([] { return !Loaded(); }, 3000));
  EXPECT_EQ(StoredAll(), before);
  EXPECT_EQ(MarkerLines(), marks);
}

TEST_F(SetupDialogTest, ButtonAccessKeysPressTheirButtons) {
  using namespace FSetup;
  StoreStandard();
  Open();
  TextEmail.SetText(L"edited@tolvik.example");
  TextPath.SetFocus();
  wt::Chord(VK_MENU, 'D');  // Defaults
  EXPECT_TRUE(wt::PumpUntil([] { return FSetup::TextEmail.Text() == kEmail; }, 2000));
  EXPECT_TRUE(Shown());
  wt::Chord(VK_MENU, 'C');  // Cancel
  EXPECT_TRUE(wt::PumpUntil([] { return !Loaded(); }, 2000));
}

TEST_F(SetupDialogTest, LabelAccessKeysMoveTheFocusIntoTheirBoxes) {
  using namespace FSetup;
  StoreStandard();
  Open();
  struct Case {
    WORD key;
    tk::TextBox* box;
  };
  const Case cases[] = {{'U', &TextBase},  {'S', &TextSMTP},    {'T', &MEBPort}, {'M', &MEBSMTPPort},
                        {'E', &TextEmail}, {'P', &TextRoot},    {'A', &TextPath}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.key)));
    wt::Chord(VK_MENU, c.key);
    EXPECT_TRUE(wt::PumpUntil([&] { return Focus() == c.box->hwnd(); }, 2000));
  }
  // The Verify label's key does nothing while the pair is hidden.
  wt::Chord(VK_MENU, 'V');
  wt::Pump(200);
  EXPECT_EQ(Focus(), TextPath.hwnd());
  EXPECT_TRUE(Shown());

  // Host Name's letter is also Ok's, and the button wins: the key presses Ok.
  MEBPort.SetText(L"");
  boxes_->Queue(BoxAnswer::Click(IDOK));
  wt::Chord(VK_MENU, 'O');
  EXPECT_TRUE(wt::PumpUntil([&] { return boxes_->seen().size() == 1; }, 3000));
  wt::Pump(100);
  const auto seen = TakeBoxes();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, L"A positive non-zero port number is required.");
}

TEST_F(SetupDialogTest, HelpSendsF1WhichOpensTheHelpFile) {
  const std::wstring log = wt::InFolder(L"winhlp32.log");
  DeleteFileW(log.c_str());
  StoreStandard();
  Open();
  wt::Clicks(wt::CentreOf(FSetup::CmdHelp.hwnd()), 1);
  EXPECT_TRUE(wt::PumpUntil([&] { return wt::ReadLines(log).size() == 1; }, 10000));
  const auto lines = wt::ReadLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "11 " + QV::ToAnsi(wt::InFolder(L"QVServer.hlp")));
  EXPECT_TRUE(Shown());
}

// ---------------------------------------------------------------------------------------
// Opening from the main window

TEST_F(SetupDialogTest, OpeningLoadsOnlyWhenNotLoadedAndKeepsEditsOtherwise) {
  using namespace FSetup;
  StoreStandard();
  ShowMain();

  // Not loaded: the Setup button loads it from the registry and shows it.
  ASSERT_FALSE(Loaded());
  Click(FMain::Command1);
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(InFront(Form));
  EXPECT_EQ(Focus(), TextPath.hwnd());
  EXPECT_EQ(TextServerName.Text(), kHost);
  EXPECT_EQ(TextEmail.Text(), kEmail);
  EXPECT_EQ(tk::MousePointer(), tk::vbDefault);

  // Shown: Ctrl+S in the main window brings it to the front with its edits.
  TextEmail.SetText(L"edited@tolvik.example");
  TextSMTP.SetFocus();
  const HWND window = Form.hwnd();
  ShowMain();
  ASSERT_NE(GetForegroundWindow(), window);
  wt::Chord(VK_CONTROL, 'S');
  EXPECT_TRUE(InFront(Form));
  EXPECT_EQ(Form.hwnd(), window);
  EXPECT_EQ(TextEmail.Text(), L"edited@tolvik.example");
  EXPECT_EQ(Focus(), TextSMTP.hwnd());
  // Either window can lie in front of the other.
  ShowMain();
  Click(FMain::Command1);
  EXPECT_TRUE(InFront(Form));
  EXPECT_EQ(Form.hwnd(), window);
  EXPECT_EQ(TextEmail.Text(), L"edited@tolvik.example");
  EXPECT_TRUE(IsWindowVisible(FMain::Form.hwnd()));
  EXPECT_TRUE(IsWindowEnabled(FMain::Form.hwnd()));  // not modal

  // Loaded and hidden: shown as it is, with no new load.
  Form.Unload();
  TextEmail.SetText(L"touched@tolvik.example");  // the touch loads it hidden
  ASSERT_TRUE(Loaded());
  ASSERT_FALSE(Shown());
  Store(L"ServerName", L"later.tolvik.example");
  ShowMain();
  wt::Chord(VK_CONTROL, 'S');
  EXPECT_TRUE(wt::PumpUntil([] { return Shown(); }, 2000));
  EXPECT_TRUE(InFront(Form));
  EXPECT_EQ(TextEmail.Text(), L"touched@tolvik.example");
  EXPECT_EQ(TextServerName.Text(), kHost);
  EXPECT_EQ(Focus(), TextPath.hwnd());

  // After Cancel the next opening reads the registry again.
  Click(CmdCancel);
  ASSERT_FALSE(Loaded());
  Open();
  EXPECT_EQ(TextServerName.Text(), L"later.tolvik.example");
  EXPECT_EQ(TextEmail.Text(), kEmail);
}

TEST_F(SetupDialogTest, FirstOpeningAfterTheStartUpFillShowsThatRecord) {
  using namespace FSetup;
  StoreStandard();
  QVSetup::SetupInfo startup;
  startup.Port = 81;
  startup.SmtpPort = 2525;
  startup.ServerName = L"start.tolvik.example";
  startup.SmtpServerName = L"relay.tolvik.example";
  startup.AliasPath = L"D:\\Start";
  startup.AdminEmail = L"start@tolvik.example";
  startup.RootPassword = QV::ScramblePassword(L"startpw");
  startup.JavaCodebase = L"http://start.tolvik.example:81/QVDocs";

  ASSERT_FALSE(Loaded());
  SMMain::FillSetupForm(startup);  // the first touch loads the dialog hidden
  ASSERT_TRUE(Loaded());
  EXPECT_FALSE(Shown());
  EXPECT_EQ(tk::MousePointer(), tk::vbDefault);
  // The load read the registry into the dialog's record.
  EXPECT_EQ(SMMain::DialogSetup.ServerName, kHost);
  EXPECT_EQ(SMMain::DialogSetup.LastMember, 17);

  // The registry changes before the first opening.
  Store(L"ServerName", L"later.tolvik.example");
  Store(L"Admin Email Address", L"later@tolvik.example");
  Store(L"Port Number", L"9090");

  ShowMain();
  Click(FMain::Command1);
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(InFront(Form));
  EXPECT_EQ(Focus(), TextPath.hwnd());
  EXPECT_EQ(MEBPort.Text(), L"81");
  EXPECT_EQ(MEBSMTPPort.Text(), L"2525");
  EXPECT_EQ(TextServerName.Text(), L"start.tolvik.example");
  EXPECT_EQ(TextSMTP.Text(), L"relay.tolvik.example");
  EXPECT_EQ(TextPath.Text(), L"D:\\Start");
  EXPECT_EQ(TextEmail.Text(), L"start@tolvik.example");
  EXPECT_EQ(TextBase.Text(), L"http://start.tolvik.example:81/QVDocs");
  EXPECT_EQ(TextRoot.Text(), L"startpw");
  EXPECT_TRUE(VerifyHidden());
  EXPECT_EQ(QVSetup::PasswordEdited, QV::kFalse);
  EXPECT_EQ(LastPortText, L"81");
  EXPECT_EQ(LastSmtpPortText, L"2525");

  // The port rule takes its host from the dialog's record, read at the load.
  TypeAtEnd(MEBPort, L"8");
  EXPECT_EQ(TextBase.Text(), L"http://www.tolvik.example:818/QVDocs");
}
