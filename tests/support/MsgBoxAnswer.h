// Answers the real message boxes that the calling thread shows, and records what they showed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

enum class BoxIcon { None, Warning, Question, Information, Error, Other };

// One message box as it stood just before it was answered.
struct SeenBox {
  std::wstring title;
  std::wstring text;
  BoxIcon icon = BoxIcon::None;
  std::vector<int> buttons;     // ids of the visible buttons (IDOK, IDYES, ...), in window order
  int defaultButton = 0;        // id of the default push button, else of the focused button
  int focusButton = 0;          // id of the button that has the focus, 0 when none has
  HWND owner = nullptr;
  bool topmost = false;
  std::int16_t pointer = -1;    // the toolkit's screen-wide pointer setting while it was up
};

// How a box is answered: a click on a button, or a key (Enter or Esc) sent to the box.
struct BoxAnswer {
  enum class Kind { Click, Enter, Escape } kind = Kind::Enter;
  int button = 0;                           // for Click
  std::function<void(HWND box)> whileShown;  // runs first, while the box is up

  static BoxAnswer Click(int id) { return {Kind::Click, id, nullptr}; }
  static BoxAnswer Enter() { return {Kind::Enter, 0, nullptr}; }
  static BoxAnswer Escape() { return {Kind::Escape, 0, nullptr}; }
};

// While it lives, every message box ("#32770") that this thread shows is read shortly after
// it activates and answered with the next queued answer (Enter when none is queued; such a
// box is counted in unexpected()). One at a time per thread.
class MsgBoxAnswer {
 public:
  MsgBoxAnswer();
  ~MsgBoxAnswer();
  MsgBoxAnswer(const MsgBoxAnswer&) = delete;
  MsgBoxAnswer& operator=(const MsgBoxAnswer&) = delete;

  void Queue(BoxAnswer answer) { answers_.push_back(std::move(answer)); }
  size_t pending() const { return answers_.size(); }
  const std::vector<SeenBox>& seen() const { return seen_; }
  int unexpected() const { return unexpected_; }
  void Clear() {
    answers_.clear();
    seen_.clear();
    unexpected_ = 0;
  }

 private:
  static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam);
  static void CALLBACK TimerProc(HWND box, UINT msg, UINT_PTR id, DWORD time);
  void Answer(HWND box);

  HHOOK hook_ = nullptr;
  std::set<HWND> boxes_;  // boxes being answered, until they are destroyed
  std::deque<BoxAnswer> answers_;
  std::vector<SeenBox> seen_;
  int unexpected_ = 0;
};

const char* BoxIconName(BoxIcon icon);

}  // namespace testsupport
