#include "toolkit/Form.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "toolkit/App.h"

namespace tk {

namespace {

constexpr const wchar_t* kFormClass = L"tkForm";
constexpr const wchar_t* kPictureClass = L"tkPictureBox";
constexpr const wchar_t* kControlProp = L"tk.control";

WNDPROC g_editProc = nullptr;  // the system's edit procedure, shared by every edit

std::vector<Form*>& FormList() {
  static std::vector<Form*> forms;
  return forms;
}

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

int PixelsX(float twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
int PixelsY(float twips) { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }

COLORREF Resolve(COLORREF c) { return (c & 0x80000000u) ? GetSysColor(c & 0xFF) : c; }

bool SameFont(const Font& a, const Font& b) {
  return a.name == b.name && a.points == b.points && a.bold == b.bold;
}

std::wstring ShortcutText(const Shortcut& s) {
  std::wstring text;
  if (s.modifiers & FCONTROL) text += L"Ctrl+";
  if (s.modifiers & FSHIFT) text += L"Shift+";
  if (s.modifiers & FALT) text += L"Alt+";
  return text + static_cast<wchar_t>(s.key);
}

// Windows of a form whose taskbar entry is hidden are owned by this one hidden window, so
// that no other form owns them.
HWND HiddenOwner() {
  static HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      Instance(), nullptr);
  return owner;
}

// Whether the window and its parents up to the form have their own visible bit set, so
// that a form that is still hidden can already tell which controls will show.
bool ShownInForm(HWND hwnd) {
  for (HWND w = hwnd; w && (GetWindowLongW(w, GWL_STYLE) & WS_CHILD); w = GetParent(w))
    if (!(GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE)) return false;
  return true;
}

}  // namespace

// The control behind one of this process's windows, or null.
static Control* ControlOf(HWND hwnd) {
  if (!hwnd) return nullptr;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != GetCurrentProcessId()) return nullptr;
  return static_cast<Control*>(GetPropW(hwnd, kControlProp));
}

Form* Form::Of(HWND hwnd) {
  if (!hwnd) return nullptr;
  for (Form* f : FormList())
    if (f->hwnd_ == hwnd) return f;
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Form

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

  CreateWindowExW(exStyle, kFormClass, props_.caption.c_str(), style, CW_USEDEFAULT,
                  CW_USEDEFAULT, outer.right - outer.left, outer.bottom - outer.top, owner, bar,
                  Instance(), this);
  if (!hwnd_) return;

  // The menu bar may not take the height that AdjustWindowRectEx assumed.
  RECT client;
  GetClientRect(hwnd_, &client);
  if (client.right != clientW || client.bottom != clientH) {
    RECT r;
    GetWindowRect(hwnd_, &r);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left + clientW - client.right,
                 r.bottom - r.top + clientH - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  if (props_.icon) {
    bigIcon_ = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(props_.icon), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), 0));
    smallIcon_ = static_cast<HICON>(LoadImageW(
        Instance(), MAKEINTRESOURCEW(props_.icon), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
        GetSystemMetrics(SM_CYSMICON), 0));
    if (bigIcon_) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    if (smallIcon_)
      SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  }

  for (Control* c : controls_) c->Create();
  Stack();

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

void Form::BuildMenu(HMENU bar) {
  int topPosition = 0;
  for (MenuItem* m : menus_) {
    m->enabled_ = true;
    if (!m->parent_) {
      m->popup_ = CreatePopupMenu();
      m->menu_ = bar;
      m->position_ = topPosition++;
      AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(m->popup_),
                  m->caption_.c_str());
    } else {
      m->menu_ = m->parent_->popup_;
      if (m->caption_ == L"-") {
        AppendMenuW(m->menu_, MF_SEPARATOR, static_cast<UINT_PTR>(m->id_), nullptr);
      } else {
        std::wstring text = m->caption_;
        if (m->shortcut_.key) text += L"\t" + ShortcutText(m->shortcut_);
        AppendMenuW(m->menu_, MF_STRING, static_cast<UINT_PTR>(m->id_), text.c_str());
      }
    }
  }
}

// Stacking within each parent window: picture boxes, buttons and text boxes on top, then
// labels (drawn on their container's surface, so anything else covers them), then frames
// at the bottom so that the controls placed over them stay visible.
void Form::Stack() {
  auto layer = [](const Control* c) {
    return c->kind_ == Kind::Frame ? 2 : c->kind_ == Kind::Label ? 1 : 0;
  };
  std::vector<Control*> order(controls_);
  std::stable_sort(order.begin(), order.end(), [&](const Control* a, const Control* b) {
    if (layer(a) != layer(b)) return layer(a) < layer(b);
    if (a->SortKey() != b->SortKey()) return a->SortKey() < b->SortKey();
    return a->order_ < b->order_;
  });
  std::vector<std::pair<HWND, HWND>> last;  // parent window, its lowest child placed so far
  for (Control* c : order) {
    if (!c->hwnd_) continue;
    const HWND parent = c->ParentWindow();
    auto it = std::find_if(last.begin(), last.end(), [&](const auto& p) { return p.first == parent; });
    const HWND after = it == last.end() ? HWND_TOP : it->second;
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
  if (IsIconic(hwnd_))
    ShowWindow(hwnd_, SW_RESTORE);
  else if (!IsWindowVisible(hwnd_))
    ShowWindow(hwnd_, SW_SHOW);
  SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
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
  if (bigIcon_) DestroyIcon(bigIcon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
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
  if (id == IDCANCEL) {
    for (Control* c : controls_)
      if (c->kind_ == Kind::Button && c->props_.isCancel && c->hwnd_ && IsWindowEnabled(c->hwnd_) &&
          ShownInForm(c->hwnd_)) {
        c->Notify(BN_CLICKED);
        break;
      }
    return true;
  }
  if (id == IDOK) return true;  // Enter with neither a default nor a focused button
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

Control* Form::NextTab(Control* from, bool backwards) {
  std::vector<Control*> stops;
  for (Control* c : controls_)
    if (c->TakesFocus()) stops.push_back(c);
  if (stops.empty()) return nullptr;
  auto before = [](const Control* a, const Control* b) {
    if (a->SortKey() != b->SortKey()) return a->SortKey() < b->SortKey();
    return a->order_ < b->order_;
  };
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

void Form::RestoreFocus() {
  if (savedFocus_ && IsWindow(savedFocus_) && IsChild(hwnd_, savedFocus_) &&
      IsWindowEnabled(savedFocus_) && ShownInForm(savedFocus_)) {
    ::SetFocus(savedFocus_);
    return;
  }
  Control* first = NextTab(nullptr, false);
  ::SetFocus(first ? first->hwnd_ : hwnd_);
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
    case WM_NEXTDLGCTL: {
      // Sent by the dialog manager for a label's access key: focus the label, then move on.
      HWND target = nullptr;
      if (lParam) {
        target = reinterpret_cast<HWND>(wParam);
      } else {
        Control* next = f->NextTab(ControlOf(GetFocus()), wParam != 0);
        target = next ? next->hwnd_ : nullptr;
      }
      if (target) ::SetFocus(target);
      return 0;
    }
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
    case WM_HELP: {
      const std::wstring file = HelpFile();
      if (!file.empty()) WinHelpW(hwnd, file.c_str(), HELP_FINDER, 0);
      return TRUE;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------
// Controls

Control::Control(Form& form, Control* container, Kind kind, Twips rect, Props props)
    : form_(form),
      container_(container),
      kind_(kind),
      declared_(rect),
      props_(std::move(props)),
      order_(static_cast<int>(form.controls_.size())),
      id_(100 + order_),
      rect_(rect) {
  form.controls_.push_back(this);
}

HWND Control::ParentWindow() const {
  const Control* c = container_;
  while (c && c->kind_ == Kind::Frame) c = c->container_;
  return c ? c->hwnd_ : form_.hwnd_;
}

// Position within the parent window: frames add their own position.
void Control::Offset(float& x, float& y) const {
  x = rect_.left;
  y = rect_.top;
  for (const Control* c = container_; c && c->kind_ == Kind::Frame; c = c->container_) {
    x += c->rect_.left;
    y += c->rect_.top;
  }
}

void Control::Create() {
  const HINSTANCE instance = Instance();
  rect_ = declared_;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (props_.visible) style |= WS_VISIBLE;
  if (!props_.enabled) style |= WS_DISABLED;
  DWORD exStyle = 0;
  const wchar_t* cls = L"STATIC";
  switch (kind_) {
    case Kind::Label:
      style |= props_.align == Align::Center  ? SS_CENTER
               : props_.align == Align::Right ? SS_RIGHT
                                              : SS_LEFT;
      if (props_.click || props_.dblClick || props_.cursor) style |= SS_NOTIFY;
      break;
    case Kind::PictureBox:
      cls = kPictureClass;
      exStyle |= WS_EX_CONTROLPARENT;  // Tab and access keys reach the buttons inside
      if (props_.border) style |= WS_BORDER;
      break;
    case Kind::Button:
      cls = L"BUTTON";
      style |= WS_TABSTOP | (props_.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
      break;
    case Kind::TextBox:
      cls = L"EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      style |= props_.align == Align::Center  ? ES_CENTER
               : props_.align == Align::Right ? ES_RIGHT
                                              : ES_LEFT;
      if (props_.passwordChar) style |= ES_PASSWORD;
      exStyle |= WS_EX_CLIENTEDGE;
      break;
    case Kind::Frame:
      cls = L"BUTTON";
      style |= BS_GROUPBOX;
      break;
  }
  if (kind_ == Kind::Label || kind_ == Kind::PictureBox || kind_ == Kind::Frame)
    brush_ = CreateSolidBrush(Resolve(props_.backColor));

  if (props_.picture) {
    bitmap_ = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(props_.picture), IMAGE_BITMAP, 0, 0, 0));
    BITMAP info{};
    if (bitmap_ && GetObjectW(bitmap_, sizeof info, &info)) {
      bitmapSize_ = SIZE{info.bmWidth, info.bmHeight};
      if (props_.autoSize && kind_ == Kind::PictureBox) {
        const int frame = props_.border ? 2 * GetSystemMetrics(SM_CXBORDER) : 0;
        rect_.width = (bitmapSize_.cx + frame) * TwipsPerPixelX();
        rect_.height = (bitmapSize_.cy + frame) * TwipsPerPixelY();
      }
    }
  }
  cursor_ = props_.cursor ? LoadCursorW(instance, MAKEINTRESOURCEW(props_.cursor)) : nullptr;

  float x = 0, y = 0;
  Offset(x, y);
  hwnd_ = CreateWindowExW(exStyle, cls, props_.caption.c_str(), style, PixelsX(x), PixelsY(y),
                          PixelsX(rect_.width), PixelsY(rect_.height), ParentWindow(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), instance, this);
  if (!hwnd_) return;
  SetPropW(hwnd_, kControlProp, this);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.FontFor(props_.font)), FALSE);

  if (kind_ == Kind::TextBox) {
    maxLength_ = props_.maxLength;
    if (props_.maxLength) SendMessageW(hwnd_, EM_LIMITTEXT, props_.maxLength, 0);
    if (props_.passwordChar) SendMessageW(hwnd_, EM_SETPASSWORDCHAR, props_.passwordChar, 0);
    const WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Control::EditProc)));
    if (!g_editProc) g_editProc = old;
  }
  if (kind_ == Kind::Label && props_.autoSize) Fit(true);
}

void Control::Release() {
  if (brush_) DeleteObject(brush_);
  if (bitmap_) DeleteObject(bitmap_);
  brush_ = nullptr;
  bitmap_ = nullptr;
  bitmapSize_ = SIZE{};
  cursor_ = nullptr;  // loaded from resources: shared, never destroyed
}

void Control::Place() {
  if (!hwnd_) return;
  float x = 0, y = 0;
  Offset(x, y);
  SetWindowPos(hwnd_, nullptr, PixelsX(x), PixelsY(y), PixelsX(rect_.width),
               PixelsY(rect_.height), SWP_NOZORDER | SWP_NOACTIVATE);
  if (kind_ == Kind::Frame)
    for (Control* c : form_.controls_)
      if (c->container_ == this) c->Place();
}

// An auto-sized label takes the size of its text; on a change of text the edge or centre
// named by its alignment stays where it was. Its declared left is where the fitting of its
// declared caption left it, so creation keeps the left.
void Control::Fit(bool keepLeft) {
  HDC dc = GetDC(hwnd_);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(hwnd_, WM_GETFONT, 0, 0)));
  const std::wstring text = ReadText();
  RECT r{0, 0, 0, 0};
  if (!text.empty())
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);

  const float width = r.right * TwipsPerPixelX();
  if (!keepLeft && props_.align == Align::Center)
    rect_.left += (rect_.width - width) / 2;
  else if (!keepLeft && props_.align == Align::Right)
    rect_.left += rect_.width - width;
  rect_.width = width;
  rect_.height = tm.tmHeight * TwipsPerPixelY();
  Place();
}

void Control::Notify(WORD code) {
  switch (kind_) {
    case Kind::Button:
      if (code == BN_CLICKED && props_.click) props_.click();
      break;
    case Kind::Label:
      if (code == STN_CLICKED && props_.click) props_.click();
      if (code == STN_DBLCLK && props_.dblClick) props_.dblClick();
      break;
    case Kind::TextBox:
      if (code == EN_CHANGE && props_.change) props_.change();
      break;
    default:
      break;
  }
}

HBRUSH Control::CtlColor(HDC dc) {
  if (kind_ != Kind::Label && kind_ != Kind::Frame) return nullptr;
  SetTextColor(dc, Resolve(props_.foreColor));
  if (props_.transparent) {
    SetBkMode(dc, TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  SetBkColor(dc, Resolve(props_.backColor));
  return brush_;
}

bool Control::TakesFocus() const {
  return (kind_ == Kind::Button || kind_ == Kind::TextBox) && hwnd_ && IsWindowEnabled(hwnd_) &&
         ShownInForm(hwnd_);
}

std::wstring Control::ReadText() {
  form_.EnsureLoaded();
  if (!hwnd_) return {};
  const int n = GetWindowTextLengthW(hwnd_);
  std::wstring text(n + 1, L'\0');
  text.resize(GetWindowTextW(hwnd_, &text[0], n + 1));
  return text;
}

void Control::WriteText(const std::wstring& text) {
  form_.EnsureLoaded();
  if (!hwnd_) return;
  RECT before{};
  GetWindowRect(hwnd_, &before);
  const HWND parent = GetParent(hwnd_);
  SetWindowTextW(hwnd_, text.c_str());  // a text box's change handler runs in here
  if (kind_ != Kind::Label || !hwnd_) return;
  if (props_.autoSize) Fit(false);
  // A transparent label's old glyphs stay on the parent's surface unless it repaints there.
  RECT after{};
  GetWindowRect(hwnd_, &after);
  RECT both{};
  UnionRect(&both, &before, &after);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&both), 2);
  RedrawWindow(parent, &both, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

HWND Control::hwnd() {
  form_.EnsureLoaded();
  return hwnd_;
}

float Control::Left() {
  form_.EnsureLoaded();
  return rect_.left;
}

float Control::Top() {
  form_.EnsureLoaded();
  return rect_.top;
}

float Control::Width() {
  form_.EnsureLoaded();
  return rect_.width;
}

float Control::Height() {
  form_.EnsureLoaded();
  return rect_.height;
}

void Control::SetLeft(float twips) {
  form_.EnsureLoaded();
  rect_.left = twips;
  Place();
}

void Control::SetTop(float twips) {
  form_.EnsureLoaded();
  rect_.top = twips;
  Place();
}

void Control::SetWidth(float twips) {
  form_.EnsureLoaded();
  rect_.width = twips;
  Place();
}

void Control::SetHeight(float twips) {
  form_.EnsureLoaded();
  rect_.height = twips;
  Place();
}

bool Control::Visible() {
  form_.EnsureLoaded();
  return hwnd_ && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE);
}

void Control::SetVisible(bool on) {
  form_.EnsureLoaded();
  if (hwnd_) ShowWindow(hwnd_, on ? SW_SHOWNA : SW_HIDE);
}

bool Control::Enabled() {
  form_.EnsureLoaded();
  return hwnd_ && IsWindowEnabled(hwnd_);
}

void Control::SetEnabled(bool on) {
  form_.EnsureLoaded();
  if (hwnd_) EnableWindow(hwnd_, on);
}

void Control::SetFocus() {
  form_.EnsureLoaded();
  if (!hwnd_) return;
  if (IsWindowVisible(form_.hwnd_))
    ::SetFocus(hwnd_);
  else
    form_.savedFocus_ = hwnd_;  // takes effect when the form is shown
}

LRESULT CALLBACK Control::PictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* created =
        reinterpret_cast<Control*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    created->hwnd_ = hwnd;
  }
  Control* c = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!c || c->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);

  bool handled = false;
  const LRESULT shared = Form::Shared(hwnd, msg, wParam, lParam, handled);
  if (handled) return shared;

  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, c->brush_);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (c->bitmap_) {
        HDC source = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(source, c->bitmap_);
        BitBlt(dc, 0, 0, c->bitmapSize_.cx, c->bitmapSize_.cy, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Typed characters pass the key-press handler as ANSI codes first.
LRESULT CALLBACK Control::EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Control* c = ControlOf(hwnd);
  if (msg == WM_CHAR && c && c->props_.keyPress) {
    const wchar_t typed = static_cast<wchar_t>(wParam);
    unsigned char bytes[2] = {0, 0};
    const int n = WideCharToMultiByte(CP_ACP, 0, &typed, 1, reinterpret_cast<char*>(bytes), 2,
                                      nullptr, nullptr);
    std::int16_t code = n == 2 ? static_cast<std::int16_t>((bytes[0] << 8) | bytes[1]) : bytes[0];
    c->props_.keyPress(code);
    if (code == 0 || !IsWindow(hwnd)) return 0;
    const auto u = static_cast<std::uint16_t>(code);
    char back[2] = {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
    const bool single = u < 0x100;
    wchar_t entered = 0;
    if (MultiByteToWideChar(CP_ACP, 0, single ? back + 1 : back, single ? 1 : 2, &entered, 1) != 1)
      return 0;
    wParam = entered;
  }
  return CallWindowProcW(g_editProc, hwnd, msg, wParam, lParam);
}

wchar_t TextBox::PasswordChar() {
  return static_cast<wchar_t>(SendMessageW(hwnd(), EM_GETPASSWORDCHAR, 0, 0));
}

void TextBox::SetPasswordChar(wchar_t c) {
  const HWND h = hwnd();
  SendMessageW(h, EM_SETPASSWORDCHAR, c, 0);
  InvalidateRect(h, nullptr, TRUE);
}

int TextBox::MaxLength() {
  hwnd();
  return maxLength_;
}

void TextBox::SetMaxLength(int n) {
  const HWND h = hwnd();
  maxLength_ = n;
  SendMessageW(h, EM_LIMITTEXT, n, 0);
}

// ---------------------------------------------------------------------------------------
// Menus and timers

MenuItem::MenuItem(Form& form, MenuItem* parent, std::wstring caption, Handler click,
                   Shortcut shortcut)
    : form_(form),
      parent_(parent),
      caption_(std::move(caption)),
      click_(click),
      shortcut_(shortcut),
      id_(1000 + static_cast<int>(form.menus_.size())) {
  form.menus_.push_back(this);
}

bool MenuItem::Available() const { return enabled_ && (!parent_ || parent_->Available()); }

void MenuItem::Apply() {
  if (!menu_) return;
  const UINT state = enabled_ ? MF_ENABLED : MF_GRAYED;
  if (!parent_) {
    EnableMenuItem(menu_, position_, MF_BYPOSITION | state);
    DrawMenuBar(form_.hwnd_);
  } else {
    EnableMenuItem(menu_, id_, MF_BYCOMMAND | state);
  }
}

bool MenuItem::Enabled() {
  form_.EnsureLoaded();
  return enabled_;
}

void MenuItem::SetEnabled(bool on) {
  form_.EnsureLoaded();
  enabled_ = on;
  Apply();
}

Timer::Timer(Form& form, Handler tick, UINT interval, bool enabled)
    : form_(form),
      tick_(tick),
      declaredInterval_(interval),
      declaredEnabled_(enabled),
      id_(1 + form.timers_.size()) {
  form.timers_.push_back(this);
}

void Timer::Apply() {
  if (!form_.hwnd_) return;
  KillTimer(form_.hwnd_, id_);
  if (enabled_ && interval_ > 0) SetTimer(form_.hwnd_, id_, interval_, nullptr);
}

UINT Timer::Interval() {
  form_.EnsureLoaded();
  return interval_;
}

void Timer::SetInterval(UINT ms) {
  form_.EnsureLoaded();
  interval_ = ms;
  Apply();
}

bool Timer::Enabled() {
  form_.EnsureLoaded();
  return enabled_;
}

void Timer::SetEnabled(bool on) {
  form_.EnsureLoaded();
  enabled_ = on;
  Apply();
}

// ---------------------------------------------------------------------------------------
// The message loop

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

}  // namespace tk
