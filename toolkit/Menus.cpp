// Menus with their shortcut keys, and timers.
#include <string>
#include <utility>

#include "toolkit/Form.h"

namespace tk {

namespace {
// Modifiers come out in a fixed order, so FCONTROL | FSHIFT with key 'S' gives "Ctrl+Shift+S".
std::wstring ShortcutText(const Shortcut& s) {
  std::wstring text;
  if (s.modifiers & FCONTROL) text += L"Ctrl+";
  if (s.modifiers & FSHIFT) text += L"Shift+";
  if (s.modifiers & FALT) text += L"Alt+";
  return text + static_cast<wchar_t>(s.key);
}
}  // namespace

// Goes through the items in construction order: a parent must precede its children, which are
// appended to the popup created on its turn.
void Form::BuildMenu(HMENU bar) {
  int topPosition = 0;
  for (MenuItem* m : menus_) {
    m->enabled_ = true;
    if (!m->parent_) {
      m->popup_ = CreatePopupMenu();
      m->menu_ = bar;
      // Counts top-level items only, because Apply addresses these by position and the others by
      // id.
      m->position_ = topPosition++;
      AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(m->popup_),
                  m->caption_.c_str());
    } else {
      m->menu_ = m->parent_->popup_;
      if (m->caption_ == L"-") {
        AppendMenuW(m->menu_, MF_SEPARATOR, static_cast<UINT_PTR>(m->id_), nullptr);
      } else {
        std::wstring text = m->caption_;
        // The tab puts the shortcut in its own column; this is display text only, and
        // ProcessMessage translates the keys.
        if (m->shortcut_.key) text += L"\t" + ShortcutText(m->shortcut_);
        AppendMenuW(m->menu_, MF_STRING, static_cast<UINT_PTR>(m->id_), text.c_str());
      }
    }
  }
}

// The id is taken before the item joins the list, so the first gets 1000 and the next 1001, clear
// of IDOK and IDCANCEL.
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

// A disabled ancestor makes the item unavailable while its own flag stays set.
bool MenuItem::Available() const { return enabled_ && (!parent_ || parent_->Available()); }

void MenuItem::Apply() {
  if (!menu_) return;
  const UINT state = enabled_ ? MF_ENABLED : MF_GRAYED;
  if (!parent_) {
    EnableMenuItem(menu_, position_, MF_BYPOSITION | state);
    // Changing an item's state does not repaint the menu bar.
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
  // Loading comes first, as BuildMenu sets enabled_ to true and would undo an earlier write.
  form_.EnsureLoaded();
  enabled_ = on;
  Apply();
}

// Ids start at 1 because SetTimer needs a nonzero id for a window's timer.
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
  // Killing first covers disabling and a zero interval, which both leave the timer stopped.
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
  // A running timer starts its wait afresh, even if the interval is unchanged.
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

}  // namespace tk
