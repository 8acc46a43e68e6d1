// The main window, the web address, the login shortcut and the browser launch.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "console/FAbout.h"
#include "console/FMain.h"
#include "console/SMMain.h"
#include "resources/resource.h"
#include "support/Files.h"
#include "window_helpers.h"

namespace {

// Wine's ntdll exports wine_get_version and the one in Windows does not. The library is loaded in
// every process, so the handle needs neither loading nor freeing.
bool OnWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// What the stand-in opener must have been started with.
std::string OpenerLine() {
  // The function called in url.dll depends on the platform; the rest of the line is the same. It
  // is built from the current SMMain::LoginShortcut, so a test that changes the path changes the
  // expectation too.
  const std::wstring entry = OnWine() ? L"url.dll,FileProtocolHandler" : L"url.dll,OpenURL";
  return QV::ToAnsi(L"rundll32.exe " + entry + L" " + SMMain::LoginShortcut);
}

// The text's size in pixels with the window's own font.
SIZE TextExtent(HWND hwnd, const std::wstring& text) {
  // A fresh device context holds the system font, so the window's own font is selected before
  // measuring, and the former one is put back before the release.
  HDC dc = GetDC(hwnd);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  RECT r{0, 0, 0, 0};
  // For an empty text the rectangle stays zero, which gives width 0. The height comes from the
  // font's metrics instead, so an empty label still counts as one line high.
  if (!text.empty())
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return SIZE{r.right, tm.tmHeight};
}

// Colour on the screen at a point of a window's client area.
COLORREF PixelAt(HWND hwnd, int x, int y) {
  // Reads what is really on the screen, child windows included. The window must therefore be in
  // front and painted, which is why ShowMain comes first.
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, p.x, p.y);
  ReleaseDC(nullptr, screen);
  return c;
}

// Brings the window to the front and has it and its children painted before returning, so that
// keys, clicks and pixel reads that follow meet a finished window.
void ShowMain() {
  FMain::Form.Show();
  ASSERT_TRUE(wt::PumpUntil([] { return GetForegroundWindow() == FMain::Form.hwnd(); }));
  UpdateWindow(FMain::Form.hwnd());
  RedrawWindow(FMain::Form.hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  wt::Pump(100);
}

// Starts at the upper window and goes down the Z order among its siblings. Both handles must share
// a parent, and a handle counts as below itself.
bool IsBelow(HWND lower, HWND upper) {
  for (HWND w = upper; w; w = GetWindow(w, GW_HWNDNEXT))
    if (w == lower) return true;
  return false;
}

}  // namespace

class FMainTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { wt::ProgramFolder(); }
};

// ---------------------------------------------------------------------------------------
// Layout at load

TEST_F(FMainTest, LoadLaysOutTheWindowByItsFormulas) {
  using namespace FMain;
  const float tpp = wt::Tpp();
  const HWND h = Form.hwnd();
  RECT outer{}, client{};
  GetWindowRect(h, &outer);
  GetClientRect(h, &client);
  // Sizes are measured in pixels and turned into twips, the unit of the form's properties. The
  // outer width W, not the client width, is what the controls are laid out by.
  const float W = (outer.right - outer.left) * tpp;
  const float H = (outer.bottom - outer.top) * tpp;
  EXPECT_FLOAT_EQ(Form.Width(), W);
  EXPECT_FLOAT_EQ(Form.Height(), H);
  EXPECT_EQ(client.right, wt::Px(4575));
  EXPECT_EQ(client.bottom, wt::Px(5025));
  EXPECT_GT(H, 5025);  // the outer size includes caption and menu bar
  EXPECT_EQ(Form.Caption(), L"Quorvane 1.5");

  // Centred on the screen with the outer size.
  const float screenW = GetSystemMetrics(SM_CXSCREEN) * tpp;
  const float screenH = GetSystemMetrics(SM_CYSCREEN) * tpp;
  EXPECT_EQ(outer.left, wt::Px((screenW - W) / 2));
  EXPECT_EQ(outer.top, wt::Px((screenH - H) / 2));

  // These take the outer width and so reach a little past the client area on the right.
  EXPECT_FLOAT_EQ(Picture3.Width(), W);
  EXPECT_FLOAT_EQ(Picture4.Width(), W);
  EXPECT_FLOAT_EQ(Label1.Width(), W);

  // The product picture takes its picture's size and sits centred across the window and
  // in the space above the blue band.
  EXPECT_FLOAT_EQ(Picture1.Width(), 288 * tpp);
  EXPECT_FLOAT_EQ(Picture1.Height(), 197 * tpp);
  EXPECT_FLOAT_EQ(Picture1.Left(), (W - 288 * tpp) / 2);
  EXPECT_FLOAT_EQ(Picture1.Top(), (3720 - 197 * tpp) / 2);
  // The picture is 197 * 15 = 2955 twips high, so (3720 - 2955) / 2 = 382.5 remains above it.
  if (tpp == 15.0f) {
    EXPECT_FLOAT_EQ(Picture1.Top(), 382.5f);
  }
  if (tpp == 12.0f) {
    EXPECT_FLOAT_EQ(Picture1.Top(), 678.0f);
  }
  // The same rule seen from below: the gap above the picture equals the gap down to the band, for
  // instance 382.5 = 3720 - (382.5 + 2955).
  EXPECT_FLOAT_EQ(Picture1.Top(), Picture3.Top() - (Picture1.Top() + Picture1.Height()));
  // A position such as 382.5 twips is 25.5 pixels, so the window's place depends on Px. Its size
  // must still be exactly that of the picture, with no pixel lost to rounding.
  const RECT pic = wt::RectInParent(Picture1.hwnd());
  EXPECT_EQ(pic.left, wt::Px(Picture1.Left()));
  EXPECT_EQ(pic.top, wt::Px(Picture1.Top()));
  EXPECT_EQ(pic.right - pic.left, 288);
  EXPECT_EQ(pic.bottom - pic.top, 197);

  EXPECT_FLOAT_EQ(lblCopyright.Left(), (W - 3855) / 2);
  EXPECT_FLOAT_EQ(lblCopyright.Top(), 3480);
  EXPECT_EQ(lblCopyright.Caption().substr(0, 2), std::wstring(L"\u00A9 "));  // ANSI 169
  EXPECT_NE(lblCopyright.Caption().find(L"Tolvik"), std::wstring::npos);

  // The address label is centred on half the window width.
  EXPECT_FLOAT_EQ(ServerURL.Left() + ServerURL.Width() / 2, W / 2);
  // The text before an address is set. The window is shared by the tests of this suite, so those
  // that change the caption put this one back at their end.
  EXPECT_EQ(ServerURL.Caption(), L"Please wait...");
  EXPECT_FLOAT_EQ(ServerURL.Top(), 270);
}

TEST_F(FMainTest, WindowLooksAsDesigned) {
  using namespace FMain;
  const HWND h = Form.hwnd();
  const LONG style = GetWindowLongW(h, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_EQ(GetWindow(h, GW_OWNER), nullptr);  // its own taskbar entry
  EXPECT_NE(SendMessageW(h, WM_GETICON, ICON_BIG, 0), 0);

  const LOGFONTW form = wt::FontOf(Command1.hwnd());
  EXPECT_STREQ(form.lfFaceName, L"MS Sans Serif");
  EXPECT_EQ(form.lfHeight, wt::PixelHeight(8.25f));
  const LOGFONTW url = wt::FontOf(ServerURL.hwnd());
  EXPECT_STREQ(url.lfFaceName, L"Arial");
  EXPECT_EQ(url.lfWeight, FW_BOLD);
  EXPECT_EQ(url.lfHeight, wt::PixelHeight(9.75f));
  EXPECT_TRUE(GetWindowLongW(Picture4.hwnd(), GWL_STYLE) & WS_BORDER);
  EXPECT_FALSE(GetWindowLongW(Picture3.hwnd(), GWL_STYLE) & WS_BORDER);
  // Being children, the button and the address label have positions that count from their bands
  // and not from the form.
  EXPECT_EQ(GetParent(Command1.hwnd()), Picture3.hwnd());
  EXPECT_EQ(GetParent(ServerURL.hwnd()), Picture4.hwnd());

  EXPECT_FALSE(TSetup.Enabled());

  // The copyright label lies beneath the band, which covers its lowest 15 twips.
  EXPECT_TRUE(IsBelow(lblCopyright.hwnd(), Picture3.hwnd()));
  const RECT label = wt::RectInParent(lblCopyright.hwnd());
  const RECT band = wt::RectInParent(Picture3.hwnd());
  // The label ends at 3480 + 255 = 3735 twips and the band starts at 3720. The overlap is 15
  // twips, one pixel at 15 twips per pixel.
  EXPECT_EQ(label.bottom - band.top, wt::Px(3480 + 255) - wt::Px(3720));

  // The checks from here on read the screen, so the window has to be in front and painted.
  ShowMain();
  const COLORREF blue = RGB(0, 0, 192), white = RGB(255, 255, 255), black = RGB(0, 0, 0);
  EXPECT_EQ(PixelAt(h, band.left + 2, band.top + 2), blue);
  // In the row where label and band overlap, the band's blue must win; one row higher the label's
  // white shows. This proves on screen the stacking order checked above by handles.
  EXPECT_EQ(PixelAt(h, label.left + 2, band.top), blue);
  EXPECT_EQ(PixelAt(h, label.left + 2, band.top - 1), white);
  RECT client{};
  GetClientRect(h, &client);
  EXPECT_EQ(PixelAt(h, client.right - 3, 3), white);
  const RECT address = wt::RectInParent(Picture4.hwnd());
  // Three pixels in, the point is clear of the band's border.
  EXPECT_EQ(PixelAt(h, address.left + 3, address.top + 3), black);
}

TEST_F(FMainTest, MenusAndTheirShortcutKeys) {
  const HMENU bar = GetMenu(FMain::Form.hwnd());
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  // Reads by position, where a separator takes a place of its own: each menu is an entry, a
  // separator and an entry, so 3 items. The text includes the tab that divides a caption from its
  // shortcut key.
  auto text = [](HMENU m, int i) {
    wchar_t buffer[64] = L"";
    GetMenuStringW(m, i, buffer, 64, MF_BYPOSITION);
    return std::wstring(buffer);
  };
  EXPECT_EQ(text(bar, 0), L"&File");
  EXPECT_EQ(text(bar, 1), L"&Help");
  const HMENU file = GetSubMenu(bar, 0);
  const HMENU help = GetSubMenu(bar, 1);
  ASSERT_EQ(GetMenuItemCount(file), 3);
  ASSERT_EQ(GetMenuItemCount(help), 3);
  EXPECT_EQ(text(file, 0), L"&Setup\tCtrl+S");
  EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(text(file, 2), L"E&xit\tCtrl+Q");
  EXPECT_EQ(text(help, 0), L"&Contents");
  EXPECT_TRUE(GetMenuState(help, 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(text(help, 2), L"&About Quorvane");

  // The grey state is read from the system's menu, not from the objects, so it shows that
  // SetEnabled reaches the real menu. Both are enabled again because the window is shared.
  FMain::mnuFile.SetEnabled(false);
  FMain::mnuHelp.SetEnabled(false);
  EXPECT_TRUE(GetMenuState(bar, 0, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(bar, 1, MF_BYPOSITION) & MF_GRAYED);
  FMain::mnuFile.SetEnabled(true);
  FMain::mnuHelp.SetEnabled(true);
  EXPECT_FALSE(GetMenuState(bar, 0, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(bar, 1, MF_BYPOSITION) & MF_GRAYED);
}

TEST_F(FMainTest, LoginComesBeforeSetupInTheTabOrder) {
  ShowMain();
  // From Command1 one Tab must reach Command3 and the next return to Command1, so these two are
  // the only tab stops in the cycle.
  FMain::Command1.SetFocus();
  wt::Tap(VK_TAB);
  EXPECT_TRUE(wt::PumpUntil([] { return GetFocus() == FMain::Command3.hwnd(); }, 2000));
  wt::Tap(VK_TAB);
  EXPECT_TRUE(wt::PumpUntil([] { return GetFocus() == FMain::Command1.hwnd(); }, 2000));
}

// ---------------------------------------------------------------------------------------
// The address label

TEST_F(FMainTest, AddressLabelFitsItsTextAboutAFixedCentre) {
  using namespace FMain;
  const float tpp = wt::Tpp();
  // Taken once, before any text changes. Were it worked out from the label each time, a slow drift
  // from one text to the next would go unnoticed.
  const float centre = Form.Width() / 2;
  ShowMain();
  // Long and short texts alternate, so the label both shrinks and grows. The empty one must give
  // width 0 with its left edge on the centre itself, while its height stays one line.
  const wchar_t* texts[] = {L"http://mail.tolvik.example:8080", L"http://h", L"",
                            L"Shutting down, Please wait...", L"Please wait..."};
  for (const wchar_t* text : texts) {
    SCOPED_TRACE(QV::ToAnsi(text));
    ServerURL.SetCaption(text);
    EXPECT_EQ(ServerURL.Caption(), text);
    const SIZE extent = TextExtent(ServerURL.hwnd(), text);
    EXPECT_FLOAT_EQ(ServerURL.Width(), extent.cx * tpp);
    EXPECT_FLOAT_EQ(ServerURL.Height(), extent.cy * tpp);
    // Left is half the width short of the centre: a text of 100 pixels at 15 twips is 1500 wide
    // and starts 750 to the left. The tolerance only absorbs float rounding.
    EXPECT_NEAR(ServerURL.Left() + ServerURL.Width() / 2, centre, 0.01);
    EXPECT_FLOAT_EQ(ServerURL.Top(), 270);
    const RECT r = wt::RectInParent(ServerURL.hwnd());
    EXPECT_EQ(r.right - r.left, extent.cx);
    EXPECT_EQ(r.left, wt::Px(ServerURL.Left()));
  }
}

TEST_F(FMainTest, ChangedAddressLeavesNoOldGlyphsOnTheBand) {
  using namespace FMain;
  ShowMain();
  const HWND band = Picture4.hwnd();
  // Without RDW_INVALIDATE this paints only what is already marked as needing it. If a caption
  // change failed to mark the old text's area, the leftovers stay visible here instead of being
  // painted over.
  auto settle = [&] {
    wt::Pump(100);
    UpdateWindow(band);
    RedrawWindow(band, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  };
  // Same width, other glyphs: the label covers exactly what the old text covered.
  ServerURL.SetCaption(L"http://h:18");
  // The reference picture is the one place where everything is erased and redrawn, so nothing of
  // an earlier caption can be in it.
  RedrawWindow(band, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  settle();
  const RECT r = wt::RectInParent(ServerURL.hwnd());
  const std::vector<COLORREF> clean = wt::Capture(band, r);
  // Both texts hold the same characters and take the same width, so the label's rectangle does not
  // change. Going to 81 and back to 18 must give the reference pixel for pixel; glyphs drawn over
  // older ones would differ.
  ServerURL.SetCaption(L"http://h:81");
  settle();
  ServerURL.SetCaption(L"http://h:18");
  settle();
  EXPECT_TRUE(wt::Capture(band, r) == clean);

  // Shorter: the band shows again where the old text was.
  ServerURL.SetCaption(L"http://a-rather-long-host-name.example:8080");
  settle();
  const RECT wide = wt::RectInParent(ServerURL.hwnd());
  ServerURL.SetCaption(L"http://h");
  settle();
  const RECT narrow = wt::RectInParent(ServerURL.hwnd());
  // The strip to the left of the new, shorter text, where only the old one stood. Both are centred
  // alike, so narrow begins further right than wide.
  const RECT left{wide.left, wide.top, narrow.left - 1, wide.bottom};
  // ASSERT ends the test at the first wrong pixel instead of reporting each one in the strip.
  for (COLORREF c : wt::Capture(band, left)) ASSERT_EQ(c, RGB(0, 0, 0));
  // Guards against a label that draws nothing, which would pass the strip check above. Only pure
  // white counts, so blended pixels at glyph edges are left out.
  int lit = 0;
  for (COLORREF c : wt::Capture(band, narrow)) lit += c == RGB(255, 255, 255);
  EXPECT_GT(lit, 0);  // the new text shows, in white
  ServerURL.SetCaption(L"Please wait...");
}

TEST_F(FMainTest, PointingHandOverTheAddress) {
  ShowMain();
  FMain::ServerURL.SetCaption(L"http://h:81");
  // LoadCursor returns the same shared handle each time for a resource that is already loaded, so
  // comparing handles below is enough to recognise the cursor.
  const HCURSOR hand = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_POINTHAND));
  ASSERT_NE(hand, nullptr);
  // Goes elsewhere first, so that the next step is a real movement onto the label and makes the
  // window choose its cursor again.
  wt::MouseTo(wt::CentreOf(FMain::Picture2.hwnd()));
  wt::Pump(100);
  wt::MouseTo(wt::CentreOf(FMain::ServerURL.hwnd()));
  EXPECT_TRUE(wt::PumpUntil([&] { return GetCursor() == hand; }, 2000));
  FMain::ServerURL.SetCaption(L"Please wait...");
}

// ---------------------------------------------------------------------------------------
// Opening the address

class OpenLoginTest : public FMainTest {
 protected:
  // Both logs are deleted before each test, so the counts in Started and WaitStarted begin with
  // that test's own first start.
  void SetUp() override {
    log_ = wt::InFolder(L"rundll32.log");
    show_ = wt::InFolder(L"rundll32.show");
    DeleteFileW(log_.c_str());
    DeleteFileW(show_.c_str());
  }
  size_t Started() { return wt::ReadLines(log_).size(); }
  // n is the total since SetUp, not the number for one action. It waits until at least n starts
  // are recorded, then 300 ms more, and demands exactly n, so a surplus start fails as well as a
  // missing one.
  bool WaitStarted(size_t n) {
    return wt::PumpUntil([&] { return Started() >= n; }, 10000) && (wt::Pump(300), Started() == n);
  }
  // A click somewhere inert, so that the next click on the label starts no double click.
  void ClickAside() {
    wt::Clicks(wt::CentreOf(FMain::Picture2.hwnd()), 1);
    wt::Pump(100);
  }
  std::wstring log_, show_;
};

TEST_F(OpenLoginTest, ClickDoubleClickAndLoginStartTheOpenerOnTheShortcut) {
  ShowMain();
  FMain::ServerURL.SetCaption(L"http://h:81");
  // The file is deliberately absent: the opener must be started on its path all the same, and the
  // recorded lines show that path.
  ASSERT_FALSE(wt::Exists(SMMain::LoginShortcut));  // not tested before the start
  const POINT label = wt::CentreOf(FMain::ServerURL.hwnd());

  ClickAside();
  // The totals run on through the test: 1 after the click, 1 + 2 = 3 after the double click, 4
  // after the button and 5 after Alt+L. A wrong count at one step makes the later ones fail too.
  wt::Clicks(label, 1);
  EXPECT_TRUE(WaitStarted(1));

  ClickAside();
  wt::Clicks(label, 2);  // once for the click, once for the double click
  EXPECT_TRUE(WaitStarted(3));

  ClickAside();
  wt::Clicks(wt::CentreOf(FMain::Command3.hwnd()), 1);
  EXPECT_TRUE(WaitStarted(4));

  wt::Chord(VK_MENU, 'L');
  EXPECT_TRUE(WaitStarted(5));

  for (const std::string& line : wt::ReadLines(log_)) EXPECT_EQ(line, OpenerLine());
  // The recorded value is the show state handed to the started program; 3 is SW_SHOWMAXIMIZED.
  for (const std::string& show : wt::ReadLines(show_)) EXPECT_EQ(show, "3");  // maximized
  FMain::ServerURL.SetCaption(L"Please wait...");
}

// ---------------------------------------------------------------------------------------
// Help menu

TEST_F(FMainTest, HelpContentsSendsF1WhichOpensTheHelpFile) {
  const std::wstring log = wt::InFolder(L"winhlp32.log");
  // An old log would meet the line count below before the menu had done anything.
  DeleteFileW(log.c_str());
  ShowMain();
  wt::MenuKeys('H', 'C');
  EXPECT_TRUE(wt::PumpUntil([&] { return wt::ReadLines(log).size() == 1; }, 10000));
  const auto lines = wt::ReadLines(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "11 " + QV::ToAnsi(wt::InFolder(L"QVServer.hlp")));
}

TEST_F(FMainTest, HelpAboutShowsTheAboutBoxOnlyWhileTheHelpMenuIsEnabled) {
  // The box is a global object that another test may have left loaded, in which case the check for
  // "not loaded" would fail for no reason of its own.
  if (FAbout::Form.IsLoaded()) FAbout::Form.Unload();
  ShowMain();
  FMain::mnuHelp.SetEnabled(false);
  // The menu's own loop takes these keys; the two Esc leave menu mode, since "A" picks
  // nothing from a greyed menu.
  wt::MenuKeys('H', 'A');
  wt::Tap(VK_ESCAPE);
  wt::Tap(VK_ESCAPE);
  // Time for a wrongly opened box to appear before its absence is checked.
  wt::Pump(500);
  EXPECT_FALSE(FAbout::Form.IsLoaded());
  FMain::mnuHelp.SetEnabled(true);

  ShowMain();
  wt::MenuKeys('H', 'A');
  EXPECT_TRUE(wt::PumpUntil([] { return FAbout::Form.IsLoaded() && FAbout::Form.Visible(); }));
  FAbout::Form.Unload();
}

// ---------------------------------------------------------------------------------------
// Web address and shortcut file

TEST(WebAddress, PortFollowsTheHostUnlessItIs80) {
  struct Case {
    const wchar_t* host;
    std::int16_t port;
    const wchar_t* address;
  };
  // Only port 80 is left out, and the host is passed through as it is: letter case, blanks and
  // even an empty host stay. 32767 is the largest value the 16-bit port can hold.
  const Case cases[] = {
      {L"mail.tolvik.example", 80, L"http://mail.tolvik.example"},
      {L"mail.tolvik.example", 81, L"http://mail.tolvik.example:81"},
      {L"Host.Example", 8080, L"http://Host.Example:8080"},  // host unchanged
      {L" spaced ", 1, L"http:// spaced :1"},
      {L"h", 32767, L"http://h:32767"},
      {L"", 80, L"http://"},
  };
  for (const Case& c : cases) EXPECT_EQ(SMMain::WebAddress(c.host, c.port), c.address);
}

class ShortcutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { wt::ProgramFolder(); }
  void SetUp() override { DeleteFileW(SMMain::LoginShortcut.c_str()); }
  std::string Content() { return wt::ReadBytes(SMMain::LoginShortcut); }
};

TEST_F(ShortcutTest, WritesExactlyTheTwoLinesReplacingWhateverWasThere) {
  struct Case {
    const char* before;  // nullptr: no file
    const wchar_t* url;
    const char* after;   // nullptr: no file
  };
  // The cases keep bare pointers from c_str(), so these strings must have names and outlive the
  // loop. Temporaries would be gone after the table's initializer.
  const std::wstring port81 = SMMain::WebAddress(L"h", 81);
  const std::wstring port80 = SMMain::WebAddress(L"h", 80);
  // The longer old contents show that the file is cut to its new length: a leftover tail would
  // break the exact comparison. An empty address removes an existing file and creates none. The
  // last case shows that the file is written in ANSI, with the accented letter as the single byte
  // E9.
  const Case cases[] = {
      {nullptr, port81.c_str(), "[InternetShortcut]\r\nURL=http://h:81/\r\n"},
      {"old line one\r\nold line two\r\nthree\r\n", port80.c_str(),
       "[InternetShortcut]\r\nURL=http://h/\r\n"},
      {"[InternetShortcut]\r\nURL=http://a-very-long-old-address.example:8080/\r\n", L"http://h",
       "[InternetShortcut]\r\nURL=http://h/\r\n"},
      {"something\r\n", L"", nullptr},
      {nullptr, L"", nullptr},
      {nullptr, L"http://h\u00E9.example", "[InternetShortcut]\r\nURL=http://h\xE9.example/\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QV::ToAnsi(c.url));
    // SetUp runs once for the whole test and not per case, so the file of the previous case is
    // removed here; otherwise "no file before" would not hold.
    DeleteFileW(SMMain::LoginShortcut.c_str());
    if (c.before) wt::WriteBytes(SMMain::LoginShortcut, c.before);
    SMMain::WriteLoginShortcut(c.url);
    if (c.after)
      EXPECT_EQ(Content(), c.after);
    else
      EXPECT_FALSE(wt::Exists(SMMain::LoginShortcut));
  }
}

TEST_F(ShortcutTest, NoOtherOpenWhileTheFileIsWritten) {
  // A reader racing the writer either finds no file, is refused, or reads both lines:
  // never an empty or half-written file.
  std::atomic<bool> stop{false};
  // Counted in the reader thread and read in the main one, hence atomic. refused counts opens
  // turned away during a write, partial counts reads that gave anything but the full text.
  std::atomic<int> refused{0}, partial{0};
  std::thread reader([&] {
    while (!stop) {
      // Shares everything, so this handle itself stands in the way of no writer that permits
      // reading. A sharing violation must then come from the writer's own handle; other errors,
      // such as a missing file, are not counted.
      HANDLE f = CreateFileW(SMMain::LoginShortcut.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (f == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION) ++refused;
        continue;
      }
      char buffer[256];
      DWORD n = 0;
      // One read is enough, since the expected text has 38 bytes and the buffer 256. If the read
      // fails, n stays 0 and the empty string counts as partial.
      ReadFile(f, buffer, sizeof buffer, &n, nullptr);
      CloseHandle(f);
      if (std::string(buffer, n) != "[InternetShortcut]\r\nURL=http://h:81/\r\n") ++partial;
    }
  });
  // Whether the threads meet is a matter of timing, so it writes until one open has been refused,
  // 3000 times at most. The 200 writes after that give the reader further chances to catch a
  // half-written file.
  for (int i = 0; i < 3000 && refused == 0; ++i) SMMain::WriteLoginShortcut(L"http://h:81");
  for (int i = 0; i < 200; ++i) SMMain::WriteLoginShortcut(L"http://h:81");
  // Set before the join, as the reader loops until it sees the flag and the join would otherwise
  // never return. After the join the counters are final.
  stop = true;
  reader.join();
  // Without at least one refusal the two threads may never have met, and the zero below would
  // prove little.
  EXPECT_GT(refused, 0);
  EXPECT_EQ(partial, 0);
}

TEST_F(ShortcutTest, FailuresAreIgnored) {
  // The path is a global that other tests use, so it is kept here and put back before the last
  // write.
  const std::wstring saved = SMMain::LoginShortcut;
  // The folder does not exist, so the file cannot be created. The call must simply return, leaving
  // no file.
  SMMain::LoginShortcut = wt::InFolder(L"no such folder\\QVLogin.URL");
  SMMain::WriteLoginShortcut(L"http://h");
  EXPECT_FALSE(wt::Exists(SMMain::LoginShortcut));
  // As before start-up sets it: no file anywhere, not even one named after nothing in the
  // working folder.
  SMMain::LoginShortcut.clear();
  wchar_t cwd[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, cwd);
  // Names are compared before and after, so a file created under any name would be noticed. The
  // empty address is tried as well, because it takes the removing path and not the writing one.
  const auto before = testsupport::FileNames(cwd);
  SMMain::WriteLoginShortcut(L"http://h");
  SMMain::WriteLoginShortcut(L"");
  EXPECT_EQ(testsupport::FileNames(cwd), before);

  // The next write with a path works.
  SMMain::LoginShortcut = saved;
  SMMain::WriteLoginShortcut(L"http://h");
  EXPECT_EQ(Content(), "[InternetShortcut]\r\nURL=http://h/\r\n");
}
