// The built console as a process: its main window, the help file, and every kind of close
// request going through the shutdown question, each console then ending once its engine
// has stopped. The consoles wait for their poll side by side.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "settings/QV.h"
#include "support/Files.h"
#include "support/Process.h"
#include "window_helpers.h"

using namespace testsupport;

namespace {

const wchar_t* const kAddress = L"http://qv.example:8080";

bool InFront(HWND window) {
  return WaitFor([&] {
    SetForegroundWindow(window);
    return GetForegroundWindow() == window;
  }, 5000, 50);
}

// WM_QUERYENDSESSION sent from a thread of its own, so that this one can answer the boxes
// that the console shows meanwhile.
class EndSessionQuery {
 public:
  explicit EndSessionQuery(HWND window)
      : thread_([this, window] {
          sent_ = SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                      SMTO_NORMAL, 20000, &answer_) != 0;
        }) {}
  // The console's answer; false as well when the message was not handled.
  bool Allowed() {
    thread_.join();
    EXPECT_TRUE(sent_) << "WM_QUERYENDSESSION was not answered";
    return sent_ && answer_ != 0;
  }

 private:
  bool sent_ = false;
  DWORD_PTR answer_ = 0;
  std::thread thread_;
};

bool AskedTheQuestion(DWORD pid, ForeignBox& box) {
  if (!WaitForBox(pid, box)) return false;
  EXPECT_EQ(box.title, L"Quorvane");
  EXPECT_EQ(box.text, kQuestion);
  EXPECT_EQ(box.defaultButton, IDNO);
  return box.text == kQuestion;
}

struct Waiting {
  std::unique_ptr<ConsoleRun> console;
  std::string how;
  DWORD yesAt = 0;
};

}  // namespace

TEST(ConsoleProcess, EveryCloseRequestAsksAndTheConsoleEndsAfterItsEngine) {
  SetEnvironmentVariableW(L"QV_STANDIN_DIR", nullptr);  // the help stand-in logs beside itself
  SetupKey setup({{L"ServerName", L"qv.example"}, {L"Port Number", L"8080"}});

  struct Case {
    const char* how;
    void (*close)(HWND);
  };
  const Case cases[] = {
      {"close box", [](HWND w) { PostCloseBox(w); }},
      {"Alt+F4", [](HWND) { wt::Chord(VK_MENU, VK_F4); }},
      {"File > Exit", [](HWND) { wt::MenuKeys('F', 'X'); }},
      {"Ctrl+Q", [](HWND) { wt::Chord(VK_CONTROL, 'Q'); }},
      {"task list", [](HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); }},
  };
  std::vector<Waiting> waiting;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::wstring folder =
        MakeProgramFolder(L"qv close" + std::to_wstring(n++) + L" ", true, {L"winhlp32.exe"});
    auto console = std::make_unique<ConsoleRun>();
    ASSERT_TRUE(console->Start(folder, L"", L"0"));
    ASSERT_TRUE(console->Settle());
    const HWND window = console->MainWindow();
    EXPECT_TRUE(HasChildText(window, kAddress));
    ASSERT_TRUE(InFront(window));
    if (waiting.empty()) {
      // Help > Contents opens the help file beside the console.
      wt::MenuKeys('H', 'C');
      const std::wstring helpLog = folder + L"\\winhlp32.log";
      EXPECT_TRUE(WaitFor([&] { return CompleteLines(helpLog).size() == 1; }, 10000));
      EXPECT_EQ(CompleteLines(helpLog), std::vector<std::string>{"11 " + QV::ToAnsi(folder + L"\\QVServer.hlp")});
      ASSERT_TRUE(InFront(window));
    }

    c.close(window);
    ForeignBox question;
    ASSERT_TRUE(AskedTheQuestion(console->pid(), question));
    ASSERT_TRUE(ClickButton(question.hwnd, IDYES));
    const DWORD yesAt = GetTickCount();
    // The marker's line is the last of the steps that show.
    EXPECT_TRUE(WaitFor([&] { return CompleteLines(folder + L"\\qvs.trm").size() == 1; }, 2000));
    EXPECT_TRUE(HasChildText(window, kShuttingDown));
    EXPECT_FALSE(Exists(folder + L"\\QVLogin.URL"));
    EXPECT_TRUE(console->Running());
    EXPECT_EQ(LogEntries(folder).size(), 1u);
    waiting.push_back({std::move(console), c.how, yesAt});
  }

  for (Waiting& w : waiting) {
    SCOPED_TRACE(w.how);
    ExpectEndAtTheFirstPoll(*w.console, w.yesAt);
    EXPECT_FALSE(Exists(w.console->File(L"qvs.trm")));
  }
}

TEST(ConsoleProcess, TheEndOfTheSessionWaitsForTheEngineLikeEveryClose) {
  SetupKey setup({{L"ServerName", L"qv.example"}, {L"Port Number", L"8080"}});
  const std::wstring folder = MakeProgramFolder(L"qv session ");
  const std::wstring marker = folder + L"\\qvs.trm";
  ConsoleRun console;
  ASSERT_TRUE(console.Start(folder, L"", L"3000"));
  ASSERT_TRUE(console.Settle());
  const HWND window = console.MainWindow();

  {
    SCOPED_TRACE("answer No");
    EndSessionQuery query(window);
    ForeignBox question;
    ASSERT_TRUE(AskedTheQuestion(console.pid(), question));
    ASSERT_TRUE(ClickButton(question.hwnd, IDNO));
    EXPECT_FALSE(query.Allowed());
    EXPECT_TRUE(HasChildText(window, kAddress));
    EXPECT_FALSE(Exists(marker));
  }
  DWORD yesAt = 0;
  {
    SCOPED_TRACE("answer Yes");
    EndSessionQuery query(window);
    ForeignBox question;
    ASSERT_TRUE(AskedTheQuestion(console.pid(), question));
    ASSERT_TRUE(ClickButton(question.hwnd, IDYES));
    yesAt = GetTickCount();
    EXPECT_FALSE(query.Allowed()) << "the session must wait for the engine";
    EXPECT_TRUE(HasChildText(window, kShuttingDown));
    EXPECT_EQ(CompleteLines(marker).size(), 1u);
  }
  {
    SCOPED_TRACE("while waiting");
    EndSessionQuery query(window);
    ForeignBox box;
    ASSERT_TRUE(WaitForBox(console.pid(), box));
    EXPECT_EQ(box.text, L"Please wait while Quorvane shuts down.");
    ASSERT_TRUE(ClickButton(box.hwnd, IDOK));
    EXPECT_FALSE(query.Allowed());
    EXPECT_EQ(CompleteLines(marker).size(), 1u);
    EXPECT_EQ(LogEntries(folder).size(), 1u);
  }
  // Once the engine has stopped, the close at the next tick goes through.
  ExpectEndAtTheFirstPoll(console, yesAt);
}
