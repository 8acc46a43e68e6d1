// Forms and their controls over user32.
//
// A form and its controls are namespace-scope objects declared with their initial
// properties; each control registers with its form. The form's windows exist only while it
// is loaded: any accessor of the form or of one of its controls loads it first (hidden, its
// load handler running to its end), and an unload destroys them, so that the next touch
// loads afresh with the declared properties. Positions and sizes are in twips, kept as
// floats and turned into pixels only when a window is placed. A form keeps its declared
// client size on a screen smaller than it, and takes positions off the screen as given.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tk {

// Reasons for a close request, as a form's query-unload handler receives them.
constexpr std::int16_t vbFormControlMenu = 0;  // close box, control menu, Alt+F4
constexpr std::int16_t vbFormCode = 1;         // Form::Unload from the program
constexpr std::int16_t vbAppWindows = 2;       // Windows ending the session
constexpr std::int16_t vbAppTaskManager = 3;   // the task list (a close from outside)

// A colour: an RGB value, or one of the system's colours.
constexpr COLORREF SystemColor(int index) { return 0x80000000u | static_cast<COLORREF>(index); }

struct Font {
  std::wstring name;  // empty: the form's font
  float points = 0;
  bool bold = false;
};

struct Twips {
  float left, top, width, height;
};

enum class Align { Left, Center, Right };

using Handler = void (*)();
using KeyHandler = void (*)(std::int16_t& keyAscii);

// Declared properties of a control; each kind uses those that apply to it.
struct Props {
  std::wstring caption;
  COLORREF foreColor = SystemColor(COLOR_BTNTEXT);
  COLORREF backColor = SystemColor(COLOR_BTNFACE);
  bool transparent = false;
  Font font;
  Align align = Align::Left;
  bool border = false;
  int picture = 0;  // bitmap resource
  bool autoSize = false;
  int cursor = 0;  // cursor resource shown over the control
  int tabIndex = -1;  // -1: the declaration order
  bool isDefault = false;
  bool isCancel = false;
  int maxLength = 0;  // 0: no limit
  wchar_t passwordChar = 0;
  bool visible = true;
  bool enabled = true;
  Handler click = nullptr;
  Handler dblClick = nullptr;
  Handler change = nullptr;
  KeyHandler keyPress = nullptr;

  Props& Caption(std::wstring text) { caption = std::move(text); return *this; }
  Props& ForeColor(COLORREF c) { foreColor = c; return *this; }
  Props& BackColor(COLORREF c) { backColor = c; return *this; }
  Props& Transparent() { transparent = true; return *this; }
  Props& FontFace(std::wstring name, float pts, bool isBold = false) {
    font = Font{std::move(name), pts, isBold};
    return *this;
  }
  Props& Alignment(Align a) { align = a; return *this; }
  Props& Border() { border = true; return *this; }
  Props& Picture(int resourceId) { picture = resourceId; return *this; }
  // Labels fit their text, keeping the edge or centre that their alignment names; picture
  // boxes take the size of their picture.
  Props& AutoSize() { autoSize = true; return *this; }
  Props& MousePointer(int cursorResource) { cursor = cursorResource; return *this; }
  Props& TabIndex(int index) { tabIndex = index; return *this; }
  Props& Default() { isDefault = true; return *this; }
  Props& Cancel() { isCancel = true; return *this; }
  Props& MaxLength(int n) { maxLength = n; return *this; }
  Props& PasswordChar(wchar_t c) { passwordChar = c; return *this; }
  Props& Hidden() { visible = false; return *this; }
  Props& Disabled() { enabled = false; return *this; }
  Props& OnClick(Handler h) { click = h; return *this; }
  Props& OnDblClick(Handler h) { dblClick = h; return *this; }
  Props& OnChange(Handler h) { change = h; return *this; }
  Props& OnKeyPress(KeyHandler h) { keyPress = h; return *this; }
};

enum class Border { FixedSingle, FixedDialog };

struct FormProps {
  std::wstring caption;
  float clientWidth = 4800;
  float clientHeight = 3600;
  tk::Border border = Border::FixedSingle;
  bool controlBox = true;
  bool minButton = false;
  bool maxButton = false;
  bool showInTaskbar = true;
  COLORREF backColor = SystemColor(COLOR_BTNFACE);
  tk::Font font{L"MS Sans Serif", 8.25f, false};
  int icon = 0;
  Handler load = nullptr;
  void (*queryUnload)(std::int16_t& cancel, std::int16_t unloadMode) = nullptr;
  void (*unload)(std::int16_t& cancel) = nullptr;

  FormProps& Caption(std::wstring text) { caption = std::move(text); return *this; }
  FormProps& ClientSize(float w, float h) { clientWidth = w; clientHeight = h; return *this; }
  FormProps& BorderStyle(tk::Border b) { border = b; return *this; }
  FormProps& ControlBox(bool on) { controlBox = on; return *this; }
  FormProps& MinButton(bool on) { minButton = on; return *this; }
  FormProps& MaxButton(bool on) { maxButton = on; return *this; }
  FormProps& ShowInTaskbar(bool on) { showInTaskbar = on; return *this; }
  FormProps& BackColor(COLORREF c) { backColor = c; return *this; }
  FormProps& FontFace(std::wstring name, float pts, bool isBold = false) {
    font = tk::Font{std::move(name), pts, isBold};
    return *this;
  }
  FormProps& Icon(int resourceId) { icon = resourceId; return *this; }
  FormProps& OnLoad(Handler h) { load = h; return *this; }
  FormProps& OnQueryUnload(void (*h)(std::int16_t&, std::int16_t)) { queryUnload = h; return *this; }
  FormProps& OnUnload(void (*h)(std::int16_t&)) { unload = h; return *this; }
};

class Control;
class MenuItem;
class Timer;

class Form {
 public:
  explicit Form(FormProps props);
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  HWND hwnd();
  // Loads when needed; a hidden form becomes visible, a visible one comes to the front;
  // either way it is activated. Never blocks.
  void Show();
  // The close request (reason vbFormCode), then the unload event, then the windows go.
  // False when a handler cancelled.
  bool Unload();
  bool IsLoaded() const { return hwnd_ != nullptr; }  // the one accessor that never loads

  std::wstring Caption();
  void SetCaption(const std::wstring& text);
  bool Visible();
  // Outer position and size (frame, caption and menu included), read from the window.
  float Left();
  float Top();
  float Width();
  float Height();
  void SetLeft(float twips);
  void SetTop(float twips);

 private:
  friend class Control;
  friend class MenuItem;
  friend class Timer;
  friend void ProcessMessage(MSG& msg);
  static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT Shared(HWND, UINT, WPARAM, LPARAM, bool& handled);
  static Form* Of(HWND hwnd);

  void EnsureLoaded();
  void Load();
  void BuildMenu(HMENU bar);
  std::vector<Control*> StackOrder() const;
  void Stack(const std::vector<Control*>& order);
  bool CloseRequest(std::int16_t mode, bool ask);
  void Destroy();
  HFONT FontFor(const tk::Font& font);
  bool Command(WPARAM wParam, LPARAM lParam);
  bool DialogKey(WORD id);
  void NextDlgCtl(WPARAM wParam, LPARAM lParam);
  bool TabKey(const MSG& msg);
  Control* NextTab(Control* from, bool backwards);
  void RestoreFocus();
  LRESULT DefaultButton();
  void KeepSize(MINMAXINFO* info) const;
  void Place(int x, int y);

  FormProps props_;
  std::vector<Control*> controls_;
  std::vector<MenuItem*> menus_;
  std::vector<Timer*> timers_;
  HWND hwnd_ = nullptr;
  SIZE outerSize_{};  // what the declared client area needs, frame and menu bar included
  HACCEL accel_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  HBRUSH backBrush_ = nullptr;
  std::vector<std::pair<tk::Font, HFONT>> fonts_;
  HWND savedFocus_ = nullptr;
  bool closeBox_ = false;          // the WM_CLOSE under way came from the control menu
  bool endSessionAllowed_ = false;
};

enum class Kind { Label, PictureBox, Button, TextBox, Frame };

class Control {
 public:
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  HWND hwnd();
  float Left();
  float Top();
  float Width();
  float Height();
  void SetLeft(float twips);
  void SetTop(float twips);
  void SetWidth(float twips);
  void SetHeight(float twips);
  bool Visible();
  void SetVisible(bool on);
  bool Enabled();
  void SetEnabled(bool on);
  void SetFocus();

 protected:
  Control(Form& form, Control* container, Kind kind, Twips rect, Props props);
  std::wstring ReadText();
  void WriteText(const std::wstring& text);

  int maxLength_ = 0;

 private:
  friend class Form;
  static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK PictureProc(HWND, UINT, WPARAM, LPARAM);

  void Create();
  void Release();
  void Place();
  void Fit(bool keepLeft);
  void Notify(WORD code);
  HBRUSH CtlColor(HDC dc);
  HWND ParentWindow() const;
  void Offset(float& x, float& y) const;
  bool TakesFocus() const;
  int SortKey() const { return props_.tabIndex >= 0 ? props_.tabIndex : order_; }
  // Tab order: the tab index, then the order of declaration.
  static bool TabsBefore(const Control* a, const Control* b) {
    return a->SortKey() != b->SortKey() ? a->SortKey() < b->SortKey() : a->order_ < b->order_;
  }

  Form& form_;
  Control* container_;
  Kind kind_;
  Twips declared_;
  Props props_;
  int order_;
  int id_;
  Twips rect_{};
  HWND hwnd_ = nullptr;
  HBRUSH brush_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  SIZE bitmapSize_{};
  HCURSOR cursor_ = nullptr;
};

// A control whose window text is its caption.
template <Kind K>
class Captioned : public Control {
 public:
  Captioned(Form& form, Control* container, Twips rect, Props props)
      : Control(form, container, K, rect, std::move(props)) {}
  std::wstring Caption() { return ReadText(); }
  // An auto-sized label fits the new text at once, about its anchor.
  void SetCaption(const std::wstring& text) { WriteText(text); }
};

using Label = Captioned<Kind::Label>;

class PictureBox : public Control {
 public:
  PictureBox(Form& form, Control* container, Twips rect, Props props)
      : Control(form, container, Kind::PictureBox, rect, std::move(props)) {}
};

using Button = Captioned<Kind::Button>;

// A group box. Controls declared inside it are placed over it as siblings, so that their
// notifications reach the form.
using Frame = Captioned<Kind::Frame>;

// An edit box. Its change handler runs inside whatever changes the text (typing, pasting,
// SetText), nested when that happens inside a handler. Its key-press handler gets each typed
// character as an ANSI code and may change it, or drop it by setting 0.
class TextBox : public Control {
 public:
  TextBox(Form& form, Control* container, Twips rect, Props props)
      : Control(form, container, Kind::TextBox, rect, std::move(props)) {}
  std::wstring Text() { return ReadText(); }
  void SetText(const std::wstring& text) { WriteText(text); }
  wchar_t PasswordChar();
  void SetPasswordChar(wchar_t c);
  int MaxLength();
  void SetMaxLength(int n);
};

// A shortcut key of a menu item: Ctrl and a letter or digit.
struct Shortcut {
  BYTE modifiers = 0;  // FCONTROL, FSHIFT, FALT
  WORD key = 0;        // virtual key; 0 for none
};
constexpr Shortcut Ctrl(char key) { return Shortcut{FCONTROL, static_cast<WORD>(key)}; }

// A menu item; top menus have no parent. The caption "-" makes a separator. Disabling a top
// menu also disables the shortcut keys of its items.
class MenuItem {
 public:
  MenuItem(Form& form, MenuItem* parent, std::wstring caption, Handler click = nullptr,
           Shortcut shortcut = {});
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;
  bool Enabled();
  void SetEnabled(bool on);

 private:
  friend class Form;
  bool Available() const;
  void Apply();

  Form& form_;
  MenuItem* parent_;
  std::wstring caption_;
  Handler click_;
  Shortcut shortcut_;
  int id_;
  bool enabled_ = true;
  HMENU menu_ = nullptr;  // the menu that holds this item
  HMENU popup_ = nullptr; // the popup of a top menu
  int position_ = 0;
};

// Ticks every Interval milliseconds while enabled; setting either property on an unloaded
// form loads it.
class Timer {
 public:
  Timer(Form& form, Handler tick, UINT interval = 0, bool enabled = false);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  UINT Interval();
  void SetInterval(UINT ms);
  bool Enabled();
  void SetEnabled(bool on);

 private:
  friend class Form;
  void Apply();

  Form& form_;
  Handler tick_;
  UINT declaredInterval_;
  bool declaredEnabled_;
  UINT interval_ = 0;
  bool enabled_ = false;
  UINT_PTR id_;
};

// One message through the program's loop: the active form's shortcut keys, then Tab (and the
// arrow keys on a button) in tab order, Enter, Esc and access keys as a dialog has them, then
// the usual translation and dispatch.
void ProcessMessage(MSG& msg);
// The message loop; returns when WM_QUIT arrives.
int Run();

}  // namespace tk
