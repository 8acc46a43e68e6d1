// The About box: its layout at load and its lifecycle, opened as the user opens it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "console/FAbout.h"
#include "console/FMain.h"
#include "window_helpers.h"

namespace {

// Help > About on the main window, through the keyboard.
void OpenAbout() {
  // The menu keys go to whichever window has the focus, so the main window must be in front before
  // they are sent. A failed ASSERT leaves only this helper; the calling test runs on.
  FMain::Form.Show();
  ASSERT_TRUE(wt::PumpUntil([] { return GetForegroundWindow() == FMain::Form.hwnd(); }));
  wt::MenuKeys('H', 'A');
  ASSERT_TRUE(wt::PumpUntil(
      [] { return FAbout::Form.IsLoaded() && GetForegroundWindow() == FAbout::Form.hwnd(); }));
}

// In screen pixels, with caption and borders included.
RECT Outer(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

// Where the box stands when centred on the screen with its outer size.
POINT Centred(HWND h) {
  // Goes from pixels to twips and back through Px, so that halves are rounded as in the layout. At
  // 15 twips per pixel, a 311 pixel box on a 1024 pixel screen gives (15360 - 4665) / 2 = 5347.5
  // twips, or 356.5 pixels; Px settles the half.
  const float tpp = wt::Tpp();
  const RECT r = Outer(h);
  const float W = (r.right - r.left) * tpp, H = (r.bottom - r.top) * tpp;
  return POINT{wt::Px((GetSystemMetrics(SM_CXSCREEN) * tpp - W) / 2),
               wt::Px((GetSystemMetrics(SM_CYSCREEN) * tpp - H) / 2)};
}

// Walks all top-level windows and goes by caption, not by the form's own handle, so a second box
// the form no longer knows of would be counted too.
int CountAboutBoxes() {
  int n = 0;
  for (HWND w = FindWindowW(nullptr, nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    wchar_t caption[64] = L"";
    GetWindowTextW(w, caption, 64);
    if (IsWindowVisible(w) && std::wstring(caption) == L"Quorvane 1.5 - About") ++n;
  }
  return n;
}

}  // namespace

class FAboutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { wt::ProgramFolder(); }
  // The form is one global object shared by all tests. Unloading it first makes the next OpenAbout
  // load and lay it out afresh; TearDown does the same for a test that an ASSERT ended early.
  void SetUp() override {
    if (FAbout::Form.IsLoaded()) FAbout::Form.Unload();
  }
  void TearDown() override {
    if (FAbout::Form.IsLoaded()) FAbout::Form.Unload();
  }
};

TEST_F(FAboutTest, LoadLaysTheBoxOutByItsFormulas) {
  using namespace FAbout;
  OpenAbout();
  const float tpp = wt::Tpp();
  const HWND h = Form.hwnd();
  const RECT outer = Outer(h);
  RECT client{};
  GetClientRect(h, &client);
  // The layout centres on the outer width, borders included, so W and not the client width enters
  // the formulas below.
  const float W = (outer.right - outer.left) * tpp;

  EXPECT_EQ(Form.Caption(), L"Quorvane 1.5 - About");
  EXPECT_EQ(client.right, wt::Px(4575));
  // 3720 twips down to the band plus 615 for the band make 4335, or 289 pixels at 15 twips per
  // pixel. This is a lower bound only, unlike the exact width above.
  EXPECT_GE(client.bottom, wt::Px(3720 + 615));
  const POINT centred = Centred(h);
  EXPECT_EQ(outer.left, centred.x);
  EXPECT_EQ(outer.top, centred.y);

  EXPECT_FLOAT_EQ(Picture3.Width(), W);  // two borders wider than the client area
  EXPECT_FLOAT_EQ(Picture2.Width(), 288 * tpp);
  EXPECT_FLOAT_EQ(Picture2.Height(), 197 * tpp);
  EXPECT_FLOAT_EQ(Picture2.Left(), (W - Picture2.Width()) / 2);
  EXPECT_FLOAT_EQ(Picture2.Top(), (3720 - Picture2.Height()) / 2);
  // 197 pixels are 2955 twips here, and (3720 - 2955) / 2 = 382.5.
  if (tpp == 15.0f) {
    EXPECT_FLOAT_EQ(Picture2.Top(), 382.5f);
  }
  // With 12 twips per pixel the same picture measures 288 * 12 = 3456 by 197 * 12 = 2364, which
  // leaves (3720 - 2364) / 2 = 678 above it.
  if (tpp == 12.0f) {
    EXPECT_FLOAT_EQ(Picture2.Width(), 3456);
    EXPECT_FLOAT_EQ(Picture2.Height(), 2364);
    EXPECT_FLOAT_EQ(Picture2.Top(), 678);
  }
  EXPECT_FLOAT_EQ(Picture4.Width(), 2175);  // the banner box keeps its own size
  EXPECT_FLOAT_EQ(Picture4.Height(), 495);
  EXPECT_FLOAT_EQ(CmdOk.Left(), (W - 1005) / 2);
  EXPECT_FLOAT_EQ(CmdOk.Top(), 120);
  // The button is a child of the band, so its Left and Top count from the band's corner and not
  // from the form's.
  EXPECT_EQ(GetParent(CmdOk.hwnd()), Picture3.hwnd());
  EXPECT_FLOAT_EQ(lblCopyright.Left(), (W - 3615) / 2);
  EXPECT_FLOAT_EQ(lblCopyright.Width(), 3615);
  EXPECT_EQ(lblCopyright.Caption(), FMain::lblCopyright.Caption());
  EXPECT_EQ(tk::MousePointer(), tk::vbDefault);

  // Caption alone: no control box, no minimize or maximize button; not owned.
  const LONG style = GetWindowLongW(h, GWL_STYLE);
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. A plain test for non-zero would
  // accept a window with just one of them.
  EXPECT_TRUE((style & WS_CAPTION) == WS_CAPTION);
  EXPECT_FALSE(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_EQ(GetWindow(h, GW_OWNER), nullptr);
  EXPECT_EQ(GetWindowLongW(CmdOk.hwnd(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(CmdOk.hwnd(), WM_GETFONT, 0, 0)), sizeof font,
             &font);
  EXPECT_STREQ(font.lfFaceName, L"Arial");
  // 9 points are 180 twips, so 12 pixels at 15 twips per pixel. The minus sign is the LOGFONT way
  // of giving the character height without the internal leading.
  EXPECT_EQ(font.lfHeight, -std::lround(9 * 20 / tpp));
  EXPECT_EQ(GetFocus(), CmdOk.hwnd());

  // The label lies beneath the band, which covers its lowest 15 twips.
  const RECT label = wt::RectInParent(lblCopyright.hwnd());
  const RECT band = wt::RectInParent(Picture3.hwnd());
  EXPECT_EQ(label.bottom - band.top, wt::Px(3480 + 255) - wt::Px(3720));
  // GW_HWNDNEXT moves down the Z order, so meeting the label after starting at the band proves
  // that the label lies lower.
  bool below = false;
  for (HWND w = Picture3.hwnd(); w; w = GetWindow(w, GW_HWNDNEXT)) below |= w == lblCopyright.hwnd();
  EXPECT_TRUE(below);
}

TEST_F(FAboutTest, SecondOpeningOnlyBringsTheSameBoxToTheFront) {
  OpenAbout();
  const HWND box = FAbout::Form.hwnd();
  SetWindowPos(box, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // moved by the user
  OpenAbout();
  EXPECT_EQ(FAbout::Form.hwnd(), box);
  EXPECT_EQ(Outer(box).left, 10);
  EXPECT_EQ(Outer(box).top, 20);
  EXPECT_EQ(CountAboutBoxes(), 1);
}

// Each way of closing goes through real input or a posted message, so the button's default key,
// its access key and the form's close handling are all exercised.
TEST_F(FAboutTest, OkAndCloseRequestsUnloadItAndTheNextOpeningCentresAgain) {
  struct Case {
    const char* how;
    void (*close)();
  };
  const Case cases[] = {
      {"Space on OK", [] { wt::Tap(VK_SPACE); }},
      {"Enter on OK", [] { wt::Tap(VK_RETURN); }},
      {"Alt+O", [] { wt::Chord(VK_MENU, 'O'); }},
      {"click on OK", [] { wt::Clicks(wt::CentreOf(FAbout::CmdOk.hwnd()), 1); }},
      {"close request", [] { PostMessageW(FAbout::Form.hwnd(), WM_CLOSE, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    OpenAbout();
    const HWND box = FAbout::Form.hwnd();
    // Moved off centre before each closing. If a reloaded box kept its last position, the check
    // after the loop would find it at 10, 20.
    SetWindowPos(box, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    c.close();
    // The form must report itself unloaded and its window must be destroyed as well; a box that
    // was merely hidden would fail the second check.
    EXPECT_TRUE(wt::PumpUntil([] { return !FAbout::Form.IsLoaded(); }, 3000));
    EXPECT_FALSE(IsWindow(box));
  }
  OpenAbout();
  const POINT centred = Centred(FAbout::Form.hwnd());
  EXPECT_EQ(Outer(FAbout::Form.hwnd()).left, centred.x);
  EXPECT_EQ(Outer(FAbout::Form.hwnd()).top, centred.y);
}

TEST_F(FAboutTest, EscapeNeverClosesIt) {
  OpenAbout();
  wt::Tap(VK_ESCAPE);
  // That nothing happens can only be shown by handling messages for a while after the key.
  wt::Pump(300);
  EXPECT_TRUE(FAbout::Form.IsLoaded());
  EXPECT_TRUE(FAbout::Form.Visible());
}

TEST_F(FAboutTest, CentringOnAScreenSmallerThanTheBoxRunsOffBothEdges) {
  OpenAbout();
  // The same arithmetic on a screen of 2000 x 1500 twips gives negative positions, which
  // the window takes unchanged.
  const float left = (2000 - FAbout::Form.Width()) / 2;
  const float top = (1500 - FAbout::Form.Height()) / 2;
  ASSERT_LT(left, 0);
  ASSERT_LT(top, 0);
  FAbout::Form.SetLeft(left);
  FAbout::Form.SetTop(top);
  const RECT r = Outer(FAbout::Form.hwnd());
  EXPECT_EQ(r.left, wt::Px(left));
  EXPECT_EQ(r.top, wt::Px(top));
  // The position reads back in whole pixels: -1287.5 twips would be -85.83 pixels at 15 twips
  // each. The expected value is therefore built from the window's real edge and not from left.
  EXPECT_FLOAT_EQ(FAbout::Form.Left(), r.left * wt::Tpp());
}
