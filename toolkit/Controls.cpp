// The controls: creation, placing and fitting, their text, and their own window procedures.
#include <utility>

#include "toolkit/App.h"
#include "toolkit/Form.h"
#include "toolkit/Internal.h"

namespace tk {

namespace {
WNDPROC g_editProc = nullptr;  // the system's edit procedure, shared by every edit
}  // namespace

// Only registers the control with its form; the window comes later, in Create. The order is read
// before the control joins the list, so the first gets order 0 and id 100. The id is computed from
// order_, which therefore has to be declared before id_ in the class.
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

// Frames are skipped, so a control in a frame becomes a sibling of the frame's window, and its
// notifications go to the form or picture box instead of the group box.
HWND Control::ParentWindow() const {
  const Control* c = container_;
  while (c && c->kind_ == Kind::Frame) c = c->container_;
  return c ? c->hwnd_ : form_.hwnd_;
}

// Position within the parent window: frames add their own position.
void Control::Offset(float& x, float& y) const {
  x = rect_.left;
  y = rect_.top;
  // A control at left 120 in a frame at left 600 lands at 720. The walk stops at the first
  // container that is not a frame, because child positions are already relative to that window.
  for (const Control* c = container_; c && c->kind_ == Kind::Frame; c = c->container_) {
    x += c->rect_.left;
    y += c->rect_.top;
  }
}

void Control::Create() {
  const HINSTANCE instance = Instance();
  // Creation starts from the declared rectangle, so moves and fittings made on an earlier window
  // do not carry over.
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
      // Without SS_NOTIFY a static control sends no click codes and lets the mouse through to its
      // parent, so a label with only a cursor of its own needs it too.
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
  // These brushes are used later by CtlColor and by the picture box's background painting; Release
  // deletes them.
  if (kind_ == Kind::Label || kind_ == Kind::PictureBox || kind_ == Kind::Frame)
    brush_ = CreateSolidBrush(Resolve(props_.backColor));

  if (props_.picture) {
    bitmap_ = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(props_.picture), IMAGE_BITMAP, 0, 0, 0));
    BITMAP info{};
    if (bitmap_ && GetObjectW(bitmap_, sizeof info, &info)) {
      bitmapSize_ = SIZE{info.bmWidth, info.bmHeight};
      // Done before the window is created, which uses this size. The border takes its pixels from
      // inside the window, so a 100-pixel bitmap with a 1-pixel border needs 102 pixels, or 1530
      // twips at 15 twips per pixel.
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
  // The last argument hands this object to PictureProc during WM_NCCREATE. For a child window the
  // menu argument carries the control id.
  hwnd_ = CreateWindowExW(exStyle, cls, props_.caption.c_str(), style, PixelsX(x), PixelsY(y),
                          PixelsX(rect_.width), PixelsY(rect_.height), ParentWindow(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), instance, this);
  if (!hwnd_) return;
  SetPropW(hwnd_, kControlProp, this);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.FontFor(props_.font)), FALSE);

  if (kind_ == Kind::TextBox) {
    maxLength_ = props_.maxLength;
    // A declared length of 0 sends no limit and leaves the edit control's own default in force.
    if (props_.maxLength) SendMessageW(hwnd_, EM_LIMITTEXT, props_.maxLength, 0);
    if (props_.passwordChar) SendMessageW(hwnd_, EM_SETPASSWORDCHAR, props_.passwordChar, 0);
    const WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Control::EditProc)));
    if (!g_editProc) g_editProc = old;
  }
  // Comes after WM_SETFONT, because Fit measures the text with the font the window reports.
  if (kind_ == Kind::Label && props_.autoSize) Fit(true);
}

// Frees the drawing objects that Create made and clears the handles, so a second call does nothing
// and a later Create starts clean. The window itself is not touched.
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
  // A frame's contents are not child windows of the frame, so moving it would leave them behind.
  // Each is placed again with the new offset, and nested frames repeat this for their own
  // contents. Controls in a picture box move with its window.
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
  // Empty text leaves the width at 0, while the height still comes from the font, so the label
  // stays one line high.
  if (!text.empty())
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);

  const float width = r.right * TwipsPerPixelX();
  // The shift needs the old width, so it comes before the new one is stored. When the width
  // shrinks from 1200 to 900, a centred label moves right by 150 and a right-aligned one by 300.
  if (!keepLeft && props_.align == Align::Center)
    rect_.left += (rect_.width - width) / 2;
  else if (!keepLeft && props_.align == Align::Right)
    rect_.left += rect_.width - width;
  rect_.width = width;
  rect_.height = tm.tmHeight * TwipsPerPixelY();
  Place();
}

void Control::Notify(WORD code) {
  // The kind is checked first because codes overlap between window classes: BN_CLICKED and
  // STN_CLICKED are both 0.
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

// Text boxes, buttons and picture boxes get null, meaning no colours from here. The null brush of
// a transparent control paints nothing, so the parent's surface shows through. The returned brush
// stays owned by the control and must not be deleted by the caller.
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
  // One extra character holds the terminating null; the string is then cut to the count really
  // copied, which may be smaller than the reported length.
  std::wstring text(n + 1, L'\0');
  text.resize(GetWindowTextW(hwnd_, &text[0], n + 1));
  return text;
}

void Control::WriteText(const std::wstring& text) {
  form_.EnsureLoaded();
  if (!hwnd_) return;
  // Taken before the text changes, since fitting can move or shrink the label and the old area
  // must be repainted as well.
  RECT before{};
  GetWindowRect(hwnd_, &before);
  const HWND parent = GetParent(hwnd_);
  SetWindowTextW(hwnd_, text.c_str());  // a text box's change handler runs in here
  // The other kinds redraw their own text, so only labels go on to fitting and repainting.
  if (kind_ != Kind::Label || !hwnd_) return;
  if (props_.autoSize) Fit(false);
  // A transparent label's old glyphs stay on the parent's surface unless it repaints there.
  RECT after{};
  GetWindowRect(hwnd_, &after);
  RECT both{};
  // Covers both the old and the new place, so a label that shrinks from 100 to 60 pixels also
  // clears the 40 it gave up.
  UnionRect(&both, &before, &after);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&both), 2);
  RedrawWindow(parent, &both, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Asking for the handle loads the form if needed, as do the other accessors below. The result is
// null if the window could not be created.
HWND Control::hwnd() {
  form_.EnsureLoaded();
  return hwnd_;
}

// Positions and sizes come from the stored twips, not from the window, so a value reads back as it
// was set, without rounding to pixels. Left and top are relative to the container, even when that
// is a frame.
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
  // Stored first because Place works from rect_. Without a window Place does nothing, but the
  // value is kept.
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
  // Reads the control's own style bit. IsWindowVisible would also report false whenever the form
  // or a container is hidden.
  return hwnd_ && (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE);
}

void Control::SetVisible(bool on) {
  form_.EnsureLoaded();
  // SW_SHOWNA shows the control without activating it.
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
  // The handle is stored here, before CreateWindowExW returns, so that the creation messages that
  // follow already pass the check below.
  if (msg == WM_NCCREATE) {
    auto* created =
        reinterpret_cast<Control*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    created->hwnd_ = hwnd;
  }
  Control* c = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE find no object and get default handling.
  if (!c || c->hwnd_ != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);

  bool handled = false;
  // Handling common to forms and picture boxes comes first; once it marks a message as handled,
  // its result is final.
  const LRESULT shared = Form::Shared(hwnd, msg, wParam, lParam, handled);
  if (handled) return shared;

  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, c->brush_);
      // A nonzero result tells the system that the background is already erased.
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint run even without a bitmap, because they validate the window;
      // otherwise WM_PAINT would keep coming.
      HDC dc = BeginPaint(hwnd, &ps);
      if (c->bitmap_) {
        HDC source = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(source, c->bitmap_);
        BitBlt(dc, 0, 0, c->bitmapSize_.cx, c->bitmapSize_.cy, source, 0, 0, SRCCOPY);
        // The bitmap is taken out of the DC before that goes, since Release deletes it later and a
        // selected bitmap cannot be deleted.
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
    // "A" gives 65. In a double-byte code page the lead byte goes high, so bytes 0x82 0xA0 give
    // 0x82A0, which is negative as a signed 16-bit number. Backspace and Enter also arrive as
    // WM_CHAR, as 8 and 13.
    std::int16_t code = n == 2 ? static_cast<std::int16_t>((bytes[0] << 8) | bytes[1]) : bytes[0];
    c->props_.keyPress(code);
    // A code of 0 after the handler drops the character. The handler may also have destroyed the
    // window, and then nothing may be passed on to it.
    if (code == 0 || !IsWindow(hwnd)) return 0;
    // The unsigned form makes 0x82A0 compare as larger than 0xFF, so both bytes are converted
    // back; a code below 0x100 uses only the low byte.
    const auto u = static_cast<std::uint16_t>(code);
    char back[2] = {static_cast<char>(u >> 8), static_cast<char>(u & 0xFF)};
    const bool single = u < 0x100;
    wchar_t entered = 0;
    // A code that does not convert to exactly one character is dropped.
    if (MultiByteToWideChar(CP_ACP, 0, single ? back + 1 : back, single ? 1 : 2, &entered, 1) != 1)
      return 0;
    wParam = entered;
  }
  // The saved value may be a handle rather than a plain function address, so it has to be called
  // through CallWindowProcW.
  return CallWindowProcW(g_editProc, hwnd, msg, wParam, lParam);
}

wchar_t TextBox::PasswordChar() {
  return static_cast<wchar_t>(SendMessageW(hwnd(), EM_GETPASSWORDCHAR, 0, 0));
}

// A character of 0 makes the box show its text as typed.
void TextBox::SetPasswordChar(wchar_t c) {
  const HWND h = hwnd();
  SendMessageW(h, EM_SETPASSWORDCHAR, c, 0);
  InvalidateRect(h, nullptr, TRUE);
}

int TextBox::MaxLength() {
  // Called only for its effect: loading the form runs Create, which copies the declared limit into
  // maxLength_.
  hwnd();
  return maxLength_;
}

void TextBox::SetMaxLength(int n) {
  const HWND h = hwnd();
  // Kept here because the edit control replaces a limit of 0 with its own maximum, while MaxLength
  // should return the 0 that was set.
  maxLength_ = n;
  SendMessageW(h, EM_LIMITTEXT, n, 0);
}

}  // namespace tk
