/*
 * Answers message boxes from inside the thread that shows them, while that thread is held in the
 * box's modal loop. A CBT hook sees the box activate and sets a timer on it; the modal loop
 * dispatches the timer, and Answer then records the box and gives the next queued answer. Neither
 * callback has a parameter for the object, so both reach it through g_answerer, which the
 * constructor sets and the destructor clears.
 */
#include "support/MsgBoxAnswer.h"

#include <gtest/gtest.h>

#include "toolkit/App.h"

namespace testsupport {

namespace {

MsgBoxAnswer* g_answerer = nullptr;
constexpr UINT_PTR kTimerId = 0x5142;
constexpr UINT kReadDelayMs = 30;  // lets the box finish activating and set its focus
constexpr int kTextId = 0xFFFF;

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = L"";
  GetClassNameW(hwnd, name, 64);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  // One place more than the length, for the null that GetWindowTextW writes; the resize then cuts
  // the string to the characters really copied.
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, &text[0], n + 1)));
  return text;
}

BoxIcon IconOf(HICON icon) {
  if (!icon) return BoxIcon::None;
  // LoadIconW with a null instance gives shared system icons, so comparing handles is enough to
  // tell them apart.
  if (icon == LoadIconW(nullptr, IDI_WARNING)) return BoxIcon::Warning;
  if (icon == LoadIconW(nullptr, IDI_QUESTION)) return BoxIcon::Question;
  if (icon == LoadIconW(nullptr, IDI_INFORMATION)) return BoxIcon::Information;
  if (icon == LoadIconW(nullptr, IDI_ERROR)) return BoxIcon::Error;
  return BoxIcon::Other;
}

void SendKey(HWND box, UINT vk) {
  HWND target = GetFocus();
  if (!target || (target != box && !IsChild(box, target))) target = box;
  // Posted, not sent, so that the keys pass through the box's own message loop, where dialog keys
  // such as Enter and Esc are handled.
  PostMessageW(target, WM_KEYDOWN, vk, 1);
  PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
}

}  // namespace

MsgBoxAnswer::MsgBoxAnswer() {
  EXPECT_EQ(g_answerer, nullptr) << "one MsgBoxAnswer at a time";
  g_answerer = this;
  hook_ = SetWindowsHookExW(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  EXPECT_NE(hook_, nullptr);
}

MsgBoxAnswer::~MsgBoxAnswer() {
  if (hook_) UnhookWindowsHookEx(hook_);
  g_answerer = nullptr;
}

LRESULT CALLBACK MsgBoxAnswer::CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = reinterpret_cast<HWND>(wParam);
  // A box can be activated repeatedly; insert reports true just the first time, so it gets one
  // timer and one answer.
  if (g_answerer && code == HCBT_ACTIVATE && ClassOf(hwnd) == L"#32770" &&
      g_answerer->boxes_.insert(hwnd).second) {
    SetTimer(hwnd, kTimerId, kReadDelayMs, TimerProc);
  }
  // Windows may give a later box the same handle value, which would go unanswered if it were still
  // in the set.
  if (g_answerer && code == HCBT_DESTROYWND) g_answerer->boxes_.erase(hwnd);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK MsgBoxAnswer::TimerProc(HWND box, UINT, UINT_PTR id, DWORD) {
  // A window timer repeats until killed, and whileShown may run messages, so it is stopped before
  // the box is answered.
  KillTimer(box, id);
  if (g_answerer) g_answerer->Answer(box);
}

void MsgBoxAnswer::Answer(HWND box) {
  SeenBox seen;
  seen.title = TextOf(box);
  seen.owner = GetWindow(box, GW_OWNER);
  seen.topmost = (GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  seen.pointer = tk::MousePointer();
  HWND focus = GetFocus();
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    const int id = GetDlgCtrlID(child);
    const std::wstring cls = ClassOf(child);
    if (_wcsicmp(cls.c_str(), L"Static") == 0) {
      // The mask makes an id of -1 and one of 0xFFFF compare equal.
      if ((id & 0xFFFF) == kTextId) seen.text = TextOf(child);
      if ((style & SS_TYPEMASK) == SS_ICON)
        seen.icon = IconOf(reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)));
    } else if (_wcsicmp(cls.c_str(), L"Button") == 0 && (style & WS_VISIBLE)) {
      seen.buttons.push_back(id);
      if ((style & 0x0F) == BS_DEFPUSHBUTTON) seen.defaultButton = id;
      if (child == focus) seen.focusButton = id;
    }
  }
  if (seen.defaultButton == 0) seen.defaultButton = seen.focusButton;
  seen_.push_back(seen);

  BoxAnswer answer = BoxAnswer::Enter();
  if (answers_.empty()) {
    ++unexpected_;
  } else {
    // Taken off the queue before it is acted on, so a box that opens during the answer gets the
    // next one.
    answer = std::move(answers_.front());
    answers_.pop_front();
  }
  if (answer.whileShown) answer.whileShown(box);

  switch (answer.kind) {
    case BoxAnswer::Kind::Click:
      if (HWND button = GetDlgItem(box, answer.button)) {
        SendMessageW(button, BM_CLICK, 0, 0);
      } else {
        ++unexpected_;
        ADD_FAILURE() << "the box has no button " << answer.button;
        // Ends the box even so; otherwise the thread would stay in its modal loop and the test
        // would hang.
        EndDialog(box, answer.button);
      }
      break;
    case BoxAnswer::Kind::Enter:
      SendKey(box, VK_RETURN);
      break;
    case BoxAnswer::Kind::Escape:
      SendKey(box, VK_ESCAPE);
      break;
  }
}

const char* BoxIconName(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::None: return "none";
    case BoxIcon::Warning: return "warning";
    case BoxIcon::Question: return "question";
    case BoxIcon::Information: return "information";
    case BoxIcon::Error: return "error";
    case BoxIcon::Other: return "other";
  }
  return "?";
}

}  // namespace testsupport
