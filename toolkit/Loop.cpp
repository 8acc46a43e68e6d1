// The message loop, and the keys that a form handles as a dialog does: Tab and the arrows
// in tab order, Enter, Esc and access keys.
#include <algorithm>
#include <vector>

#include "toolkit/Form.h"
#include "toolkit/Internal.h"

namespace tk {

void ProcessMessage(MSG& msg) {
  const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (Form* form = Form::Of(root)) {
    if (form->accel_ && TranslateAcceleratorW(root, form->accel_, &msg)) return;
    if (form->TabKey(msg)) return;
    if (IsDialogMessageW(root, &msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

int Run() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) ProcessMessage(msg);
  return static_cast<int>(msg.wParam);
}

// Tab and Shift+Tab follow the declared tab indexes rather than the stacking order. So do the
// arrow keys on a control that has no use for them (a button): the dialog manager would move
// the focus to the next window in the stacking order, a label or a picture box as well.
bool Form::TabKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  bool backwards = false;
  LRESULT wanted = DLGC_WANTARROWS;
  switch (msg.wParam) {
    case VK_TAB:
      if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
      backwards = GetKeyState(VK_SHIFT) < 0;
      wanted = DLGC_WANTTAB;
      break;
    case VK_LEFT:
    case VK_UP:
      backwards = true;
      break;
    case VK_RIGHT:
    case VK_DOWN:
      break;
    default:
      return false;
  }
  const HWND focus = GetFocus();
  if (focus && (SendMessageW(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) &
                (wanted | DLGC_WANTALLKEYS)))
    return false;
  Control* next = NextTab(ControlOf(focus), backwards);
  if (next) {
    ::SetFocus(next->hwnd_);
    if (next->kind_ == Kind::TextBox) SendMessageW(next->hwnd_, EM_SETSEL, 0, -1);
  }
  return true;
}

Control* Form::NextTab(Control* from, bool backwards) {
  std::vector<Control*> stops;
  for (Control* c : controls_)
    if (c->TakesFocus()) stops.push_back(c);
  if (stops.empty()) return nullptr;
  const auto before = Control::TabsBefore;
  std::sort(stops.begin(), stops.end(), before);
  if (!from || &from->form_ != this) return backwards ? stops.back() : stops.front();
  if (!backwards) {
    for (Control* c : stops)
      if (before(from, c)) return c;
    return stops.front();
  }
  for (auto it = stops.rbegin(); it != stops.rend(); ++it)
    if (before(*it, from)) return *it;
  return stops.back();
}

void Form::RestoreFocus() {
  if (savedFocus_ && IsWindow(savedFocus_) && IsChild(hwnd_, savedFocus_) &&
      IsWindowEnabled(savedFocus_) && ShownInForm(savedFocus_)) {
    ::SetFocus(savedFocus_);
    return;
  }
  Control* first = NextTab(nullptr, false);
  ::SetFocus(first ? first->hwnd_ : hwnd_);
}

// The button that Enter presses: the focused one, else the default one.
LRESULT Form::DefaultButton() {
  Control* focus = ControlOf(GetFocus());
  if (focus && &focus->form_ == this && focus->kind_ == Kind::Button)
    return MAKELRESULT(focus->id_, DC_HASDEFID);
  for (Control* c : controls_)
    if (c->kind_ == Kind::Button && c->props_.isDefault && c->hwnd_)
      return MAKELRESULT(c->id_, DC_HASDEFID);
  return 0;
}

// Esc arrives as IDCANCEL and presses the cancel button; Enter arrives as IDOK only when
// there is neither a default nor a focused button, and does nothing.
bool Form::DialogKey(WORD id) {
  if (id == IDCANCEL) {
    for (Control* c : controls_)
      if (c->kind_ == Kind::Button && c->props_.isCancel && c->hwnd_ && IsWindowEnabled(c->hwnd_) &&
          ShownInForm(c->hwnd_)) {
        c->Notify(BN_CLICKED);
        break;
      }
    return true;
  }
  return id == IDOK;
}

// Sent by the dialog manager for a label's access key: focus the label, then move on.
void Form::NextDlgCtl(WPARAM wParam, LPARAM lParam) {
  HWND target = nullptr;
  if (lParam) {
    target = reinterpret_cast<HWND>(wParam);
  } else {
    Control* next = NextTab(ControlOf(GetFocus()), wParam != 0);
    target = next ? next->hwnd_ : nullptr;
  }
  if (target) ::SetFocus(target);
}

}  // namespace tk
