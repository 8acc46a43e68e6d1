// The real forms on a 320 x 240 screen, smaller than each of them: every form keeps its
// declared client area and is centred by its load, running off the screen's edges.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

#include "console/FAbout.h"
#include "console/FMain.h"
#include "console/FSetup.h"
#include "window_helpers.h"

namespace {

struct DeclaredForm {
  const char* name;
  tk::Form& form;
  float clientWidth;
  float clientHeight;
};

const DeclaredForm kForms[] = {
    {"main window", FMain::Form, 4575, 5025},
    {"About box", FAbout::Form, 4575, 4335},
    {"setup dialog", FSetup::Form, 8415, 5775},
};

// The window's start on one axis is the centring of its outer extent on the screen, to
// within the half pixel that an odd difference leaves; an extent larger than the screen
// runs off both of its edges.
void ExpectCentred(const char* axis, LONG start, LONG end, int screen) {
  SCOPED_TRACE(axis);
  const LONG extent = end - start;
  EXPECT_LE(std::abs(2 * start - (screen - extent)), 1)
      << "start " << start << ", extent " << extent << ", screen " << screen;
  if (extent > screen) {
    EXPECT_LT(start, 0);
    EXPECT_GT(end, screen);
  }
}

TEST(SmallScreen, EveryFormKeepsItsClientAreaAndIsCentredOffTheEdges) {
  wt::ProgramFolder();
  const int screenW = GetSystemMetrics(SM_CXSCREEN);
  const int screenH = GetSystemMetrics(SM_CYSCREEN);
  ASSERT_EQ(screenW, 320);
  ASSERT_EQ(screenH, 240);

  for (const DeclaredForm& f : kForms) {
    SCOPED_TRACE(f.name);
    f.form.Show();
    wt::Pump(100);
    const HWND hwnd = f.form.hwnd();
    ASSERT_TRUE(IsWindowVisible(hwnd));

    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, wt::Px(f.clientWidth));
    EXPECT_EQ(client.bottom, wt::Px(f.clientHeight));

    RECT outer{};
    GetWindowRect(hwnd, &outer);
    ASSERT_GT(outer.bottom - outer.top, screenH) << "the form fits this screen: nothing to show";
    ExpectCentred("left", outer.left, outer.right, screenW);
    ExpectCentred("top", outer.top, outer.bottom, screenH);
  }
}

}  // namespace
