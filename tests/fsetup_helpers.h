// Shared by the setup dialog's tests: the stored setup in an isolated registry, the dialog
// opened through the main window, typing, pasting and clicking into the real dialog, and
// the real warning boxes answered by the test.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/FMain.h"
#include "console/FSetup.h"
#include "console/SMMain.h"
#include "settings/QV.h"
#include "settings/QVSetup.h"
#include "support/MsgBoxAnswer.h"
#include "support/Registry.h"
#include "toolkit/App.h"
#include "toolkit/Form.h"
#include "window_helpers.h"

namespace fst {

using testsupport::BoxAnswer;
using testsupport::BoxIcon;
using testsupport::SeenBox;

inline const std::wstring& SetupKey() {
  static const std::wstring key = QVSetup::kSetupKey;
  return key;
}

// The names of every value of the setup key, in the order of the registry form.
inline const std::vector<std::wstring>& ValueNamesInOrder() {
  static const std::vector<std::wstring> names = {
      L"Port Number",  L"SMTP Port Number",    L"ServerName",    L"SmtpServerName",
      L"Alias Path",   L"Admin Email Address", L"Root Password", L"Alternate Server",
      L"Java Codebase", L"MaxBounced",         L"LastMember",    L"LastGroup"};
  return names;
}

inline void Store(const std::wstring& name, const std::wstring& text) {
  testsupport::SetStringValue(HKEY_USERS, SetupKey(), name, text);
}

// A stored value as the engine would read it: the ANSI bytes, or "<missing>".
inline std::string Stored(const std::wstring& name) {
  const auto raw = testsupport::GetRawValue(HKEY_USERS, SetupKey(), name);
  if (!raw.found) return "<missing>";
  std::string bytes = raw.bytes;
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return bytes;
}

// Every value of the setup key, for comparing the whole key before and after.
inline std::map<std::wstring, std::string> StoredAll() {
  std::map<std::wstring, std::string> all;
  if (!testsupport::KeyExists(HKEY_USERS, SetupKey())) return all;
  for (const std::wstring& name : testsupport::ValueNames(HKEY_USERS, SetupKey()))
    all[name] = Stored(name);
  return all;
}

// The setup that most tests start from: every value valid, the codebase one that the port
// rule would not give, so that a fill shows whose codebase it took.
constexpr const wchar_t* kHost = L"www.tolvik.example";
constexpr const wchar_t* kMail = L"smtp.tolvik.example";
constexpr const wchar_t* kPath = L"C:\\Quorvane";
constexpr const wchar_t* kEmail = L"admin@tolvik.example";
constexpr const wchar_t* kPassword = L"secret1";
constexpr const wchar_t* kCodebase = L"http://cdn.tolvik.example/QVDocs";

inline void StoreStandard() {
  Store(L"Port Number", L"8080");
  Store(L"SMTP Port Number", L"25");
  Store(L"ServerName", kHost);
  Store(L"SmtpServerName", kMail);
  Store(L"Alias Path", kPath);
  Store(L"Admin Email Address", kEmail);
  Store(L"Root Password", QV::ScramblePassword(kPassword));
  Store(L"Alternate Server", L"http://dl.tolvik.example/downloads");
  Store(L"Java Codebase", kCodebase);
  Store(L"MaxBounced", L"50");
  Store(L"LastMember", L"17");
  Store(L"LastGroup", L"23");
}

// The TCP/IP names that Defaults reads, as a Windows NT machine keeps them.
inline void StoreTcpNames(const wchar_t* host, const wchar_t* domain) {
  const std::wstring key = L"System\\ControlSet001\\Services\\Tcpip\\Parameters";
  testsupport::SetStringValue(HKEY_LOCAL_MACHINE, key, L"HostName", host);
  testsupport::SetStringValue(HKEY_LOCAL_MACHINE, key, L"Domain", domain);
}

inline std::wstring MarkerPath() { return wt::InFolder(L"qvs.set"); }
inline size_t MarkerLines() { return wt::ReadLines(MarkerPath()).size(); }

inline bool Loaded() { return FSetup::Form.IsLoaded(); }
inline bool Shown() { return Loaded() && IsWindowVisible(FSetup::Form.hwnd()); }
inline bool VerifyShown() {
  return Loaded() && FSetup::TextVerify.Visible() && FSetup::Label2(3).Visible();
}
inline bool VerifyHidden() {
  return Loaded() && !FSetup::TextVerify.Visible() && !FSetup::Label2(3).Visible();
}

inline HWND Focus() { return GetFocus(); }

// Characters typed into a box: WM_CHAR as the keyboard's translation delivers them.
inline void Type(tk::TextBox& box, const std::wstring& text) {
  const HWND h = box.hwnd();
  for (wchar_t c : text) PostMessageW(h, WM_CHAR, c, 1);
  wt::Pump(30);
}

// Typed over the whole text of the box, as after a Tab into it.
inline void TypeOver(tk::TextBox& box, const std::wstring& text) {
  SendMessageW(box.hwnd(), EM_SETSEL, 0, -1);
  if (text.empty()) {
    PostMessageW(box.hwnd(), WM_CHAR, VK_BACK, 1);
    wt::Pump(30);
  } else {
    Type(box, text);
  }
}

// Typed at the end of the box's text.
inline void TypeAtEnd(tk::TextBox& box, const std::wstring& text) {
  SendMessageW(box.hwnd(), EM_SETSEL, 0x7FFF, 0x7FFF);
  Type(box, text);
}

inline void PutOnClipboard(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(FSetup::Form.hwnd()));
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  memcpy(GlobalLock(memory), text.c_str(), bytes);
  GlobalUnlock(memory);
  EXPECT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
  CloseClipboard();
}

// The clipboard's text pasted over the whole text of the box.
inline void PasteOver(tk::TextBox& box, const std::wstring& text) {
  PutOnClipboard(text);
  SendMessageW(box.hwnd(), EM_SETSEL, 0, -1);
  SendMessageW(box.hwnd(), WM_PASTE, 0, 0);
}

inline void Click(tk::Button& button) { SendMessageW(button.hwnd(), BM_CLICK, 0, 0); }

inline bool InFront(tk::Form& form) {
  return wt::PumpUntil([&] { return GetForegroundWindow() == form.hwnd(); }, 5000);
}

// The main window in front, so that its buttons and shortcut keys take real input.
inline void ShowMain() {
  FMain::Form.Show();
  ASSERT_TRUE(InFront(FMain::Form));
}

// The setup dialog as the administrator opens it: the main window's Setup button.
inline void Open() {
  FMain::Command1_Click();
  ASSERT_TRUE(Shown());
  ASSERT_TRUE(InFront(FSetup::Form));
  wt::Pump(30);
}

// Records the toolkit's screen-wide pointer setting at the moments that a window message
// marks: while the hook lives, every message sent to a watched window records it once per
// message kind, the first time.
class PointerWatch {
 public:
  PointerWatch() {
    self_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, Proc, nullptr, GetCurrentThreadId());
    EXPECT_NE(hook_, nullptr);
  }
  ~PointerWatch() {
    UnhookWindowsHookEx(hook_);
    self_ = nullptr;
  }
  PointerWatch(const PointerWatch&) = delete;
  PointerWatch& operator=(const PointerWatch&) = delete;

  void Watch(HWND hwnd, UINT msg) { watched_.push_back({hwnd, msg}); }
  // The pointer when the first such message arrived; -1 when none did.
  std::int16_t At(HWND hwnd, UINT msg) const {
    for (const auto& s : seen_)
      if (s.first.first == hwnd && s.first.second == msg) return s.second;
    return -1;
  }

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && self_) {
      const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
      for (const auto& w : self_->watched_)
        if (w.first == m->hwnd && w.second == m->message && self_->At(w.first, w.second) == -1)
          self_->seen_.push_back({w, tk::MousePointer()});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline PointerWatch* self_ = nullptr;
  HHOOK hook_ = nullptr;
  std::vector<std::pair<HWND, UINT>> watched_;
  std::vector<std::pair<std::pair<HWND, UINT>, std::int16_t>> seen_;
};

// Each test starts with the dialog not loaded, in an empty registry of its own, and with
// every message box that it raises answered (and counted as unexpected unless queued).
class SetupDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { wt::ProgramFolder(); }

  void SetUp() override {
    if (Loaded()) FSetup::Form.Unload();
    sandbox_ = std::make_unique<testsupport::RegistrySandbox>();
    boxes_ = std::make_unique<testsupport::MsgBoxAnswer>();
    DeleteFileW(MarkerPath().c_str());
    tk::SetMousePointer(tk::vbDefault);
  }

  void TearDown() override {
    if (Loaded()) FSetup::Form.Unload();
    EXPECT_EQ(unexpected_ + boxes_->unexpected(), 0) << "message boxes that the test did not expect";
    boxes_.reset();
    sandbox_.reset();
    tk::SetMousePointer(tk::vbDefault);
  }

  // Clicks OK with the warning box answered by a click on its OK button; the boxes seen.
  std::vector<SeenBox> ClickOk() {
    return Answered([] { Click(FSetup::CmdOk); });
  }

  // Runs the step with one warning box answered by a click on its OK button; the boxes that
  // came (none when the step raised none).
  template <class Step>
  std::vector<SeenBox> Answered(Step step) {
    TakeBoxes();
    boxes_->Queue(BoxAnswer::Click(IDOK));
    step();
    wt::Pump(30);
    return TakeBoxes();
  }

  // The boxes seen so far, forgetting them and any answer still queued.
  std::vector<SeenBox> TakeBoxes() {
    const std::vector<SeenBox> seen = boxes_->seen();
    unexpected_ += boxes_->unexpected();
    boxes_->Clear();
    return seen;
  }

  std::unique_ptr<testsupport::RegistrySandbox> sandbox_;
  std::unique_ptr<testsupport::MsgBoxAnswer> boxes_;
  int unexpected_ = 0;
};

}  // namespace fst
