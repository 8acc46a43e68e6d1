// The warning, question and wait boxes (real boxes, answered by the test), the key filters
// and the digits-only style on a real edit control.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "settings/QV.h"
#include "settings/QVSetup.h"
#include "settings/QVWin.h"
#include "support/MsgBoxAnswer.h"
#include "toolkit/App.h"

namespace {

using testsupport::BoxAnswer;
using testsupport::BoxIcon;

// A box call returns only once its box is answered, so each row queues its answer first, runs the
// call, and then compares what the answerer saw of the real box with the row.
TEST(Boxes, TextTitleIconButtonsAndAnswer) {
  const std::wstring question = L"Do you really want to shutdown Quorvane Server?";
  const std::wstring error = L"Please enter a valid HTTP port.";
  struct Case {
    const char* what;
    // The rows for ShowError and ShowShutdownWait return kFalse themselves, so the result column
    // tests something only in the AskYesNo rows.
    std::function<QV::Bool16()> show;
    BoxAnswer answer;
    std::wstring title, text;
    BoxIcon icon;
    std::vector<int> buttons;
    // In the question rows this is IDNO, which is why Enter there must give kFalse without a click
    // on No.
    int defaultButton;
    QV::Bool16 result;
  } cases[] = {
      {"warning, OK", [&] { QVSetup::ShowError(error); return QV::kFalse; },
       BoxAnswer::Click(IDOK), L"Error - Quorvane 1.5", error, BoxIcon::Warning, {IDOK}, IDOK,
       QV::kFalse},
      {"warning, Enter", [&] { QVSetup::ShowError(error); return QV::kFalse; },
       BoxAnswer::Enter(), L"Error - Quorvane 1.5", error, BoxIcon::Warning, {IDOK}, IDOK,
       QV::kFalse},
      {"question, Yes", [&] { return QVSetup::AskYesNo(question); }, BoxAnswer::Click(IDYES),
       L"Quorvane", question, BoxIcon::Question, {IDYES, IDNO}, IDNO, QV::kTrue},
      {"question, No", [&] { return QVSetup::AskYesNo(question); }, BoxAnswer::Click(IDNO),
       L"Quorvane", question, BoxIcon::Question, {IDYES, IDNO}, IDNO, QV::kFalse},
      {"question, Enter chooses No", [&] { return QVSetup::AskYesNo(question); },
       BoxAnswer::Enter(), L"Quorvane", question, BoxIcon::Question, {IDYES, IDNO}, IDNO,
       QV::kFalse},
      {"wait, OK", [] { QVWin::ShowShutdownWait(); return QV::kFalse; }, BoxAnswer::Click(IDOK),
       L"Quorvane", L"Please wait while Quorvane shuts down.", BoxIcon::Information, {IDOK},
       IDOK, QV::kFalse},
  };
  for (const auto& c : cases) {
    // A new answerer for each row keeps seen() down to that row's box, so index 0 below belongs to
    // it.
    testsupport::MsgBoxAnswer answerer;
    answerer.Queue(c.answer);
    // The hourglass makes both pointer checks below count: the box has to switch to the default
    // pointer while it is up, and that pointer has to stay afterwards.
    tk::SetMousePointer(tk::vbHourglass);
    EXPECT_EQ(c.show(), c.result) << c.what;
    EXPECT_EQ(tk::MousePointer(), tk::vbDefault) << c.what << ": pointer after the box";
    // This must be an ASSERT, because seen()[0] is read next and would not exist if no box had
    // come up.
    ASSERT_EQ(answerer.seen().size(), 1u) << c.what;
    EXPECT_EQ(answerer.unexpected(), 0) << c.what;
    const auto& box = answerer.seen()[0];
    EXPECT_EQ(box.title, c.title) << c.what;
    EXPECT_EQ(box.text, c.text) << c.what;
    EXPECT_EQ(box.icon, c.icon) << c.what << ": " << testsupport::BoxIconName(box.icon);
    EXPECT_EQ(box.buttons, c.buttons) << c.what;
    EXPECT_EQ(box.defaultButton, c.defaultButton) << c.what;
    EXPECT_EQ(box.focusButton, c.defaultButton) << c.what;
    EXPECT_EQ(box.pointer, tk::vbDefault) << c.what << ": pointer while the box is up";
    EXPECT_FALSE(box.topmost) << c.what << ": application-modal";
  }
}

// ---------------------------------------------------------------------------------------
// Key filters

TEST(KeyFilters, CodesAroundTheRanges) {
  // The codes sit on and beside the edges of the filters: 65 and 90 become 97 and 122, while their
  // neighbours 64 and 91 stay. Accented capitals such as 193 also stay, so only A to Z are
  // lowered. KeyNoSpace turns 32 into 0 and keeps the rest.
  struct Case {
    std::int16_t code, lower, noSpace;
  } cases[] = {
      {0, 0, 0},       {32, 32, 0},     {48, 48, 48},    {64, 64, 64},    {65, 97, 65},
      {77, 109, 77},   {90, 122, 90},   {91, 91, 91},    {96, 96, 96},    {97, 97, 97},
      {122, 122, 122}, {127, 127, 127}, {160, 160, 160}, {193, 193, 193}, {200, 200, 200},
      {255, 255, 255}, {-1, -1, -1},
  };
  for (const auto& c : cases) {
    std::int16_t code = c.code;
    QVWin::KeyToLower(code);
    EXPECT_EQ(code, c.lower) << "KeyToLower " << c.code;
    // The filters change the code in place, so it is set again before each of the three checks.
    code = c.code;
    QVWin::KeyNoSpace(code);
    EXPECT_EQ(code, c.noSpace) << "KeyNoSpace " << c.code;
    code = c.code;
    QVWin::KeyToLower(code);
    QVWin::KeyNoSpace(code);
    // KeyToLower keeps 32 and KeyNoSpace then makes it 0. For the other codes the second filter
    // changes nothing: 65 becomes 97 and stays 97.
    EXPECT_EQ(code, c.code == 32 ? 0 : c.lower) << "both " << c.code;
  }
}

// ---------------------------------------------------------------------------------------
// Digits-only style

// Any control that offers its window handle, as the toolkit's text boxes do.
struct EditBox {
  HWND handle = nullptr;
  HWND hwnd() const { return handle; }
};

// Each test gets a new edit control, so the digits-only style set by one test cannot reach the
// next.
class NumericStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A popup needs no parent window. ES_RIGHT is there as a second edit style whose survival the
    // first test checks.
    box_.handle = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE | WS_BORDER | ES_RIGHT |
                                                       ES_AUTOHSCROLL,
                                  10, 10, 200, 24, nullptr, nullptr, GetModuleHandleW(nullptr),
                                  nullptr);
    ASSERT_NE(box_.handle, nullptr);
  }
  void TearDown() override { DestroyWindow(box_.handle); }
  // WM_CHAR goes straight to the control, which needs neither the focus nor a message loop, and
  // each character is dealt with before the next is sent.
  void Type(const std::wstring& keys) {
    for (wchar_t c : keys) SendMessageW(box_.handle, WM_CHAR, c, 1);
  }
  std::wstring Text() const {
    wchar_t text[256] = L"";
    GetWindowTextW(box_.handle, text, 256);
    return text;
  }
  LONG Style() const { return GetWindowLongA(box_.handle, GWL_STYLE); }
  EditBox box_;
};

TEST_F(NumericStyleTest, TypedDigitsOnlyAndOtherBitsKept) {
  Type(L"a1");
  ASSERT_EQ(Text(), L"a1") << "a plain edit takes letters";
  SetWindowTextW(box_.handle, L"");

  // ES_NUMBER is known to be clear here, so a later match with before | ES_NUMBER proves that
  // exactly this one bit was added.
  const LONG before = Style();
  ASSERT_EQ(before & ES_NUMBER, 0);
  QVWin::SetNumericStyle(box_);
  EXPECT_EQ(Style(), before | ES_NUMBER);
  EXPECT_NE(Style() & ES_RIGHT, 0);

  // Of these eleven characters only 8, 0, 8 and 0 get through. The e is refused too, so no
  // exponent can be typed.
  Type(L"8a0-+ .x8e0");
  EXPECT_EQ(Text(), L"8080") << "letters, signs, blanks and points refused";

  // ES_NUMBER filters typed characters only, so a value loaded by the program can still hold other
  // text.
  SetWindowTextW(box_.handle, L"abc-1");
  EXPECT_EQ(Text(), L"abc-1") << "text set by the program passes";

  QVWin::SetNumericStyle(box_);
  EXPECT_EQ(Style(), before | ES_NUMBER) << "applying it again changes nothing";
}

TEST_F(NumericStyleTest, RefusedHandleChangesNothingAndTheNextBoxStillGetsTheStyle) {
  // This handle did belong to an edit control and is now dead, unlike the null handle of the box
  // called none.
  HWND gone = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  DestroyWindow(gone);
  EditBox stale;
  stale.handle = gone;
  EditBox none;
  const LONG before = Style();
  QVWin::SetNumericStyle(stale);
  QVWin::SetNumericStyle(none);
  EXPECT_EQ(Style(), before) << "a live box is not touched by calls on other handles";

  // The refused calls must leave nothing behind that stops a later one: typing 1a2 now gives 12.
  QVWin::SetNumericStyle(box_);
  EXPECT_EQ(Style(), before | ES_NUMBER);
  Type(L"1a2");
  EXPECT_EQ(Text(), L"12");
}

}  // namespace
