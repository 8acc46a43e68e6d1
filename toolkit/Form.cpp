// The form: loading and unloading its windows, its position, and its window procedure.
#include "toolkit/Form.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "toolkit/App.h"
#include "toolkit/Internal.h"

namespace tk {

namespace {

constexpr const wchar_t* kFormClass = L"tkForm";

std::vector<Form*>& FormList() {
  static std::vector<Form*> forms;
  return forms;
}

bool SameFont(const Font& a, const Font& b) {
  return a.name == b.name && a.points == b.points && a.bold == b.bold;
}

// Windows of a form whose taskbar entry is hidden are owned by this one hidden window, so
// that no other form owns them.
HWND HiddenOwner() {
  static HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      Instance(), nullptr);
  return owner;
}

}  // namespace

Form* Form::Of(HWND hwnd) {
  if (!hwnd) return nullptr;
  for (Form* f : FormList())
    if (f->hwnd_ == hwnd) return f;
  return nullptr;
}

Form::Form(FormProps props) : props_(std::move(props)) { FormList().push_back(this); }

void Form::EnsureLoaded() {
  if (!hwnd_) Load();
}

HWND Form::hwnd() {
  EnsureLoaded();
  return hwnd_;
}

void Form::Load() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.lpfnWndProc = Form::WindowProc;
    wc.lpszClassName = kFormClass;
    RegisterClassExW(&wc);
    wc.lpfnWndProc = Control::PictureProc;
    wc.lpszClassName = kPictureClass;
    RegisterClassExW(&wc);
    registered = true;
  }

  DWORD style = WS_OVERLAPPED | WS_CAPTION;
  if (props_.controlBox) style |= WS_SYSMENU;
  if (props_.minButton) style |= WS_MINIMIZEBOX;
  if (props_.maxButton) style |= WS_MAXIMIZEBOX;
  const DWORD exStyle = props_.border == Border::FixedDialog ? WS_EX_DLGMODALFRAME : 0;

  HMENU bar = menus_.empty() ? nullptr : CreateMenu();
  if (bar) BuildMenu(bar);

  const int clientW = PixelsX(props_.clientWidth);
  const int clientH = PixelsY(props_.clientHeight);
  RECT outer{0, 0, clientW, clientH};
  AdjustWindowRectEx(&outer, style, bar != nullptr, exStyle);
  HWND owner = props_.showInTaskbar ? nullptr : HiddenOwner();
  backBrush_ = CreateSolidBrush(Resolve(props_.backColor));
  savedFocus_ = nullptr;
  closeBox_ = false;
  endSessionAllowed_ = false;

  outerSize_ = SIZE{outer.right - outer.left, outer.bottom - outer.top};
  CreateWindowExW(exStyle, kFormClass, props_.caption.c_str(), style, CW_USEDEFAULT,
                  CW_USEDEFAULT, outerSize_.cx, outerSize_.cy, owner, bar, Instance(), this);
  if (!hwnd_) return;

  // The menu bar may not take the height that AdjustWindowRectEx assumed, and a window
  // larger than the screen was cut down to it: the system's first size check comes before
  // WM_NCCREATE ties the window to its form. From here on the form answers those checks.
  RECT client;
  GetClientRect(hwnd_, &client);
  if (client.right != clientW || client.bottom != clientH) {
    RECT r;
    GetWindowRect(hwnd_, &r);
    outerSize_ = SIZE{r.right - r.left + clientW - client.right,
                      r.bottom - r.top + clientH - client.bottom};
    SetWindowPos(hwnd_, nullptr, 0, 0, outerSize_.cx, outerSize_.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Shared: every form with the same icon gets the handles loaded first, kept for the run.
  if (props_.icon) {
    bigIcon_ = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(props_.icon), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), LR_SHARED));
    smallIcon_ = static_cast<HICON>(LoadImageW(
        Instance(), MAKEINTRESOURCEW(props_.icon), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
        GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (bigIcon_) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    if (smallIcon_)
      SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  }

  const std::vector<Control*> order = StackOrder();
  for (Control* c : order) c->Create();
  Stack(order);

  std::vector<ACCEL> keys;
  for (MenuItem* m : menus_)
    if (m->shortcut_.key)
      keys.push_back(ACCEL{static_cast<BYTE>(FVIRTKEY | m->shortcut_.modifiers), m->shortcut_.key,
                           static_cast<WORD>(m->id_)});
  if (!keys.empty()) accel_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));

  for (Timer* t : timers_) {
    t->interval_ = t->declaredInterval_;
    t->enabled_ = t->declaredEnabled_;
    t->Apply();
  }

  if (props_.load) props_.load();
}

// Stacking within each parent window: picture boxes, buttons and text boxes on top, then
// labels (drawn on their container's surface, so anything else covers them), then frames
// at the bottom so that the controls placed over them stay visible. Containers come before
// what they hold, so that creating the controls in this order creates every parent first.
std::vector<Control*> Form::StackOrder() const {
  auto layer = [](const Control* c) {
    return c->kind_ == Kind::Frame ? 2 : c->kind_ == Kind::Label ? 1 : 0;
  };
  auto depth = [](const Control* c) {
    int d = 0;
    for (const Control* p = c->container_; p; p = p->container_)
      if (p->kind_ != Kind::Frame) ++d;
    return d;
  };
  std::vector<Control*> order(controls_);
  std::stable_sort(order.begin(), order.end(), [&](const Control* a, const Control* b) {
    if (depth(a) != depth(b)) return depth(a) < depth(b);
    if (layer(a) != layer(b)) return layer(a) < layer(b);
    return Control::TabsBefore(a, b);
  });
  return order;
}

// Children created one after another already lie in that order; only a window found out
// of its place is moved.
void Form::Stack(const std::vector<Control*>& order) {
  std::vector<std::pair<HWND, HWND>> last;  // parent window, its lowest child placed so far
  for (Control* c : order) {
    if (!c->hwnd_) continue;
    const HWND parent = c->ParentWindow();
    auto it = std::find_if(last.begin(), last.end(), [&](const auto& p) { return p.first == parent; });
    const HWND after = it == last.end() ? HWND_TOP : it->second;
    const HWND here = it == last.end() ? GetWindow(parent, GW_CHILD) : GetWindow(after, GW_HWNDNEXT);
    if (here != c->hwnd_)
      SetWindowPos(c->hwnd_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (it == last.end())
      last.emplace_back(parent, c->hwnd_);
    else
      it->second = c->hwnd_;
  }
}

void Form::Show() {
  EnsureLoaded();
  if (!hwnd_) return;
  if (IsIconic(hwnd_)) {
    ShowWindow(hwnd_, SW_RESTORE);
  } else if (!IsWindowVisible(hwnd_)) {
    ShowWindow(hwnd_, SW_SHOW);
    // Painted now, with its controls, rather than after whatever the caller does next.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  } else {
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  SetForegroundWindow(hwnd_);
}

bool Form::Unload() { return CloseRequest(vbFormCode, true); }

bool Form::CloseRequest(std::int16_t mode, bool ask) {
  if (!hwnd_) return true;
  if (ask && props_.queryUnload) {
    std::int16_t cancel = 0;
    props_.queryUnload(cancel, mode);
    if (cancel) return false;
    if (!hwnd_) return true;
  }
  if (props_.unload) {
    std::int16_t cancel = 0;
    props_.unload(cancel);
    if (cancel) return false;
    if (!hwnd_) return true;
  }
  Destroy();
  return true;
}

void Form::Destroy() {
  const HWND window = hwnd_;
  if (!window) return;
  for (Control* c : controls_)
    if (c->hwnd_) RemovePropW(c->hwnd_, kControlProp);
  // From here on the window procedures treat every message as a stranger's.
  hwnd_ = nullptr;
  for (Control* c : controls_) c->hwnd_ = nullptr;
  for (MenuItem* m : menus_) m->menu_ = m->popup_ = nullptr;
  savedFocus_ = nullptr;
  DestroyWindow(window);

  for (Control* c : controls_) c->Release();
  for (auto& f : fonts_) DeleteObject(f.second);
  fonts_.clear();
  if (accel_) DestroyAcceleratorTable(accel_);
  if (backBrush_) DeleteObject(backBrush_);
  accel_ = nullptr;
  bigIcon_ = smallIcon_ = nullptr;
  backBrush_ = nullptr;
}

HFONT Form::FontFor(const Font& wanted) {
  const Font& font = wanted.name.empty() ? props_.font : wanted;
  for (auto& f : fonts_)
    if (SameFont(f.first, font)) return f.second;
  LOGFONTW lf{};
  // Points to pixels: a point is 20 twips.
  lf.lfHeight = -static_cast<LONG>(std::lround(font.points * 20.0f / TwipsPerPixelY()));
  lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  font.name.copy(lf.lfFaceName, LF_FACESIZE - 1);
  HFONT handle = CreateFontIndirectW(&lf);
  fonts_.emplace_back(font, handle);
  return handle;
}

std::wstring Form::Caption() {
  EnsureLoaded();
  const int n = GetWindowTextLengthW(hwnd_);
  std::wstring text(n + 1, L'\0');
  text.resize(GetWindowTextW(hwnd_, &text[0], n + 1));
  return text;
}

void Form::SetCaption(const std::wstring& text) {
  EnsureLoaded();
  SetWindowTextW(hwnd_, text.c_str());
}

bool Form::Visible() {
  EnsureLoaded();
  return IsWindowVisible(hwnd_) != FALSE;
}

float Form::Left() {
  EnsureLoaded();
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return r.left * TwipsPerPixelX();
}

float Form::Top() {
  EnsureLoaded();
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return r.top * TwipsPerPixelY();
}

float Form::Width() {
  EnsureLoaded();
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return (r.right - r.left) * TwipsPerPixelX();
}

float Form::Height() {
  EnsureLoaded();
  RECT r{};
  GetWindowRect(hwnd_, &r);
  return (r.bottom - r.top) * TwipsPerPixelY();
}

// The system holds a window to about the screen's size; a form keeps the size that its
// client area needs, however small the screen.
void Form::KeepSize(MINMAXINFO* info) const {
  info->ptMaxTrackSize.x = std::max(info->ptMaxTrackSize.x, outerSize_.cx);
  info->ptMaxTrackSize.y = std::max(info->ptMaxTrackSize.y, outerSize_.cy);
}

void Form::Place(int x, int y) {
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetLeft(float twips) {
  EnsureLoaded();
  RECT r{};
  GetWindowRect(hwnd_, &r);
  Place(PixelsX(twips), r.top);
}

void Form::SetTop(float twips) {
  EnsureLoaded();
  RECT r{};
  GetWindowRect(hwnd_, &r);
  Place(r.left, PixelsY(twips));
}

// Commands without a control window: menu items and shortcut keys, and the IDOK and
// IDCANCEL that the dialog manager sends for Enter and Esc.
bool Form::Command(WPARAM wParam, LPARAM) {
  const WORD id = LOWORD(wParam);
  if (DialogKey(id)) return true;
  for (MenuItem* m : menus_)
    if (m->id_ == id) {
      // TranslateAccelerator checks the item itself, not the menu above it.
      if (HIWORD(wParam) == 1 && !m->Available()) return true;
      if (m->click_) m->click_();
      return true;
    }
  for (Control* c : controls_)
    if (c->id_ == id && c->kind_ == Kind::Button) {
      c->Notify(BN_CLICKED);
      return true;
    }
  return false;
}

// Messages that forms and picture boxes handle alike: notifications and colours of their
// child controls, and the mouse pointer.
LRESULT Form::Shared(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  switch (msg) {
    case WM_COMMAND:
      if (Control* c = ControlOf(reinterpret_cast<HWND>(lParam))) {
        handled = true;
        c->Notify(HIWORD(wParam));
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (Control* c = ControlOf(reinterpret_cast<HWND>(lParam)))
        if (HBRUSH brush = c->CtlColor(reinterpret_cast<HDC>(wParam))) {
          handled = true;
          return reinterpret_cast<LRESULT>(brush);
        }
      break;
    case WM_SETCURSOR: {
      if (HCURSOR pointer = PointerCursor()) {
        handled = true;
        SetCursor(pointer);
        return TRUE;
      }
      const HWND under = reinterpret_cast<HWND>(wParam);
      Control* c = ControlOf(under);
      if (c && c->cursor_ && LOWORD(lParam) == HTCLIENT) {
        handled = true;
        SetCursor(c->cursor_);
        return TRUE;
      }
      if (under != hwnd) {
        // Asked on behalf of a child: our parent may answer; otherwise the child shows its
        // own class cursor.
        handled = true;
        if (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)
          return SendMessageW(GetParent(hwnd), WM_SETCURSOR, wParam, lParam);
        return FALSE;
      }
      break;
    }
  }
  return 0;
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* created = reinterpret_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    created->hwnd_ = hwnd;
  }
  Form* f = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!f || f->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);

  bool handled = false;
  const LRESULT shared = Shared(hwnd, msg, wParam, lParam, handled);
  if (handled) return shared;

  switch (msg) {
    case WM_COMMAND:
      if (f->Command(wParam, lParam)) return 0;
      break;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, f->backBrush_);
      return 1;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        f->closeBox_ = true;
        const LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
        f->closeBox_ = false;
        return r;
      }
      break;
    case WM_CLOSE: {
      // A WM_CLOSE that did not come through the control menu came from outside.
      const std::int16_t mode = f->closeBox_ ? vbFormControlMenu : vbAppTaskManager;
      f->closeBox_ = false;
      f->CloseRequest(mode, true);
      return 0;
    }
    case WM_QUERYENDSESSION: {
      std::int16_t cancel = 0;
      if (f->props_.queryUnload) f->props_.queryUnload(cancel, vbAppWindows);
      f->endSessionAllowed_ = cancel == 0;
      return cancel == 0;
    }
    case WM_ENDSESSION:
      if (wParam && f->endSessionAllowed_) f->CloseRequest(vbAppWindows, false);
      return 0;
    case WM_TIMER:
      for (Timer* t : f->timers_)
        if (t->id_ == wParam) {
          if (t->tick_) t->tick_();
          return 0;
        }
      break;
    case DM_GETDEFID:
      return f->DefaultButton();
    case WM_NEXTDLGCTL:
      f->NextDlgCtl(wParam, lParam);
      return 0;
    case WM_SIZE:
      // Minimising need not deactivate the form (it stays active when no other window takes
      // over), and the restore then activates it again.
      if (wParam == SIZE_MINIMIZED) {
        const HWND focus = GetFocus();
        if (focus && IsChild(hwnd, focus)) f->savedFocus_ = focus;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(hwnd, focus)) f->savedFocus_ = focus;
      } else if (!HIWORD(wParam)) {
        f->RestoreFocus();
        return 0;
      }
      break;
    case WM_GETMINMAXINFO:
      f->KeepSize(reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_HELP: {
      const std::wstring file = HelpFile();
      if (!file.empty()) WinHelpW(hwnd, file.c_str(), HELP_FINDER, 0);
      return TRUE;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace tk
