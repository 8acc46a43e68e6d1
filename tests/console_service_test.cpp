// The built console as a process with the server installed as a Windows service: no
// engine, the setup switch, the setup dialog and the main window ending the program.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "settings/QV.h"
#include "support/Files.h"
#include "support/Process.h"
#include "support/Registry.h"
#include "window_helpers.h"

using namespace testsupport;

namespace {

const wchar_t* const kSetupCaption = L"Quorvane 1.5 - Setup";
// The whole expected content of QVLogin.URL, built from the ServerName and Port Number that the
// fixtures store.
const char* const kShortcut = "[InternetShortcut]\r\nURL=http://qv.example:8080/\r\n";

// Both members are set up before the test body runs, so a console started there finds the service
// entry and the address at start-up.
class ConsoleService : public ::testing::Test {
 protected:
  ServiceEntry service_;
  SetupKey setup_{{L"ServerName", L"qv.example"}, {L"Port Number", L"8080"}};
};

// Windows may refuse a request for the foreground, so it is repeated every 50 ms for up to 5 s.
// The keyboard cases need this first, since their keystrokes name no target window.
bool InFront(HWND window) {
  return WaitFor([&] {
    SetForegroundWindow(window);
    return GetForegroundWindow() == window;
  }, 5000, 50);
}

// True when window a lies above window b.
bool Above(HWND a, HWND b) {
  // The walk starts at the top of the desktop's window order and goes down, so whichever window is
  // met first is the higher one. If neither is found the answer is false.
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == a) return true;
    if (w == b) return false;
  }
  return false;
}

// Waits for the console's end, failing on any message box it shows meanwhile.
void EndsWithoutABox(ConsoleRun& console) {
  bool box = false;
  EXPECT_TRUE(WaitFor([&] {
    // The flag stays set once a box was seen, even if the box is gone at the next look 5 ms later.
    // Any window of class #32770 counts, so the setup dialog, which may still be up at the first
    // look, must be of another class.
    box = box || !TopWindows(console.pid(), L"#32770").empty();
    return !console.Running();
  }, 5000, 5));
  EXPECT_FALSE(box) << "a message box came up";
  EXPECT_EQ(console.ExitCode(), 0u);
}

}  // namespace

TEST_F(ConsoleService, OpensTheSetupDialogOnlyForTheSetupSwitch) {
  struct Case {
    const wchar_t* arguments;
    bool opens;
  };
  // Letter case and blanks around the switch do not matter, but tabs, a slash, or anything added
  // to the word do: " -SETUP " opens the dialog, while the same word between tabs does not.
  const Case cases[] = {
      {L"-setup", true},  {L"-Setup", true},   {L" -SETUP ", true},    {L"-SETUP", true},
      {L"/SETUP", false}, {L"-SETUP x", false}, {L"\t-SETUP\t", false}, {L"", false},
      {L"-SETUPX", false},
  };
  std::vector<std::wstring> folders;
  for (const Case& c : cases) {
    SCOPED_TRACE(QV::ToAnsi(L"argument text [" + std::wstring(c.arguments) + L"]"));
    // The folder number is the count so far, which gives each console a folder of its own. The
    // list is kept for the engine checks after the loop.
    folders.push_back(MakeProgramFolder(L"qv switch" + std::to_wstring(folders.size()) + L" "));
    ConsoleRun console;
    ASSERT_TRUE(console.Start(folders.back(), ConsoleRun::WithArguments(c.arguments)));
    ASSERT_TRUE(console.Settle(false));
    const auto dialogs = TopWindows(console.pid(), nullptr, kSetupCaption);
    EXPECT_EQ(dialogs.size(), c.opens ? 1u : 0u);
    // The count above is only an EXPECT, so it is tested again before dialogs[0] is used.
    if (c.opens && dialogs.size() == 1) {
      EXPECT_TRUE(Above(dialogs[0], console.MainWindow()));
      EXPECT_TRUE(IsWindowVisible(console.MainWindow()));
    }
    const auto log = LogEntries(folders.back());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, LogText("LocalInit", 0, "Started."));
    EXPECT_TRUE(HasChildText(console.MainWindow(), L"http://qv.example:8080"));
  }
  // The engine is the service's: no console started one (by now it would have recorded itself).
  for (const std::wstring& folder : folders) {
    EXPECT_FALSE(Exists(folder + L"\\QVManager.cmdline")) << QV::ToAnsi(folder);
    EXPECT_EQ(EnginesRunning(folder), 0);
  }
}

// Leaving the setup dialog ends the whole program, but unlike a close of the main window it adds
// no "Exited." line, so the log keeps its single start entry.
TEST_F(ConsoleService, ClosingTheSetupDialogEndsTheConsoleWithoutALogLine) {
  struct Case {
    const char* how;
    void (*close)(HWND dialog);
  };
  const Case cases[] = {
      {"Cancel", [](HWND d) { ClickButton(d, GetDlgCtrlID(ChildButton(d, L"Cancel"))); }},
      {"Esc", [](HWND d) {
         // A failed ASSERT leaves only this lambda. Esc is then not sent, and EndsWithoutABox
         // reports that the console is still running.
         ASSERT_TRUE(InFront(d));
         wt::Tap(VK_ESCAPE);
       }},
      {"close box", [](HWND d) { PostCloseBox(d); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::wstring folder = MakeProgramFolder(L"qv dialog" + std::to_wstring(n++) + L" ");
    ConsoleRun console;
    ASSERT_TRUE(console.Start(folder, ConsoleRun::WithArguments(L"-SETUP")));
    ASSERT_TRUE(console.Settle(false));
    const auto dialogs = TopWindows(console.pid(), nullptr, kSetupCaption);
    ASSERT_EQ(dialogs.size(), 1u);
    // Checked here because the Cancel case turns the button's handle into an ID without looking at
    // it.
    ASSERT_NE(ChildButton(dialogs[0], L"Cancel"), nullptr);
    c.close(dialogs[0]);
    EndsWithoutABox(console);
    const auto log = LogEntries(folder);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, LogText("LocalInit", 0, "Started."));
    EXPECT_EQ(ReadBytes(folder + L"\\QVLogin.URL"), kShortcut);
    // qvs.set appears only after a successful save, so a cancelled setup must not leave one.
    EXPECT_FALSE(Exists(folder + L"\\qvs.set"));
  }
}

// With the engine run by the service there is nothing to confirm or wait for: each kind of close
// logs "Exited." and ends the process within the 5 s that EndsWithoutABox allows.
TEST_F(ConsoleService, ClosingTheMainWindowEndsAtOnceWithoutAQuestion) {
  struct Case {
    const char* how;
    void (*close)(HWND main);
  };
  const Case cases[] = {
      {"close box", [](HWND w) { PostCloseBox(w); }},
      {"Alt+F4", [](HWND w) {
         ASSERT_TRUE(InFront(w));
         wt::Chord(VK_MENU, VK_F4);
       }},
      {"File > Exit", [](HWND w) {
         ASSERT_TRUE(InFront(w));
         wt::MenuKeys('F', 'X');
       }},
      {"Ctrl+Q", [](HWND w) {
         ASSERT_TRUE(InFront(w));
         wt::Chord(VK_CONTROL, 'Q');
       }},
      {"task list", [](HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); }},
      {"end of session", [](HWND w) {
         // This plays both steps of a session end: the query, which must be answered TRUE within 5
         // s, and then the notice that the session is really ending. A result of 0 from the send
         // means that no answer came.
         DWORD_PTR answer = 0;
         ASSERT_NE(SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                       5000, &answer), 0);
         EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "the session may end";
         PostMessageW(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::wstring folder = MakeProgramFolder(L"qv close" + std::to_wstring(n++) + L" ");
    const std::string marker = "1/2/1999 3:04:05 AM\r\n";
    // The marker is in place before the start and is compared byte for byte at the end, so a close
    // in service mode may neither add a line to it nor delete it.
    WriteBytes(folder + L"\\qvs.trm", marker);
    ConsoleRun console;
    ASSERT_TRUE(console.Start(folder));
    ASSERT_TRUE(console.Settle(false));
    // Opened just before the close and ended once the process is gone, so the stamp of the
    // "Exited." line has to fall in between.
    StampWindow stamps;
    c.close(console.MainWindow());
    EndsWithoutABox(console);
    stamps.End();
    const auto log = LogEntries(folder);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].text, LogText("FormQueryUnloadMain", 0, "Exited."));
    EXPECT_TRUE(stamps.Contains(log[1].stamp)) << log[1].stamp;
    EXPECT_EQ(ReadBytes(folder + L"\\QVLogin.URL"), kShortcut);
    EXPECT_EQ(ReadBytes(folder + L"\\qvs.trm"), marker);
  }
}

// Stores a fuller setup, so that Ok can be pressed without typing anything. LastGroup and
// MaxBounced are left out on purpose for the checks after saving.
class ConsoleServiceOk : public ::testing::Test {
 protected:
  ServiceEntry service_;
  SetupKey setup_{{L"ServerName", L"qv.example"},
                  {L"Port Number", L"8080"},
                  {L"SmtpServerName", L"smtp.example"},
                  {L"Admin Email Address", L"admin@qv.example"},
                  {L"LastMember", L"41"}};
  void SetUp() override { setup_.Set(L"Root Password", QV::ScramblePassword(L"secret1").c_str()); }

  // The console in service mode with its setup dialog open at start.
  HWND StartWithDialog(ConsoleRun& console, const std::wstring& folder) {
    // Null stands for a failed start as well as for no dialog or more than one, so callers must
    // check it before using the handle.
    if (!console.Start(folder, ConsoleRun::WithArguments(L"-setup")) || !console.Settle(false))
      return nullptr;
    const auto dialogs = TopWindows(console.pid(), nullptr, kSetupCaption);
    return dialogs.size() == 1 ? dialogs[0] : nullptr;
  }
};

// Gives the raw bytes of the value with the closing zero. The expected strings therefore carry an
// explicit length: "qv.example" has 10 characters and is compared as 11 bytes.
std::string Stored(const wchar_t* name) {
  return GetRawValue(HKEY_USERS, SetupKey::kPath, name).bytes;
}

TEST_F(ConsoleServiceOk, ASavedSetupEndsTheConsoleWithoutALogLine) {
  const std::wstring folder = MakeProgramFolder(L"qv ok ");
  ConsoleRun console;
  const HWND dialog = StartWithDialog(console, folder);
  ASSERT_NE(dialog, nullptr);
  // Ok ends the program, so the click may fail to report success because its window has already
  // gone. A console that has ended counts as clicked.
  ASSERT_TRUE(ClickButton(dialog, GetDlgCtrlID(ChildButton(dialog, L"Ok"))) || !console.Running());
  EndsWithoutABox(console);

  const auto log = LogEntries(folder);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, LogText("LocalInit", 0, "Started."));
  EXPECT_EQ(CrLfLines(ReadBytes(folder + L"\\qvs.set")).size(), 1u);
  EXPECT_EQ(Stored(L"ServerName"), std::string("qv.example\0", 11));
  EXPECT_EQ(Stored(L"Port Number"), std::string("8080\0", 5));
  EXPECT_EQ(Stored(L"SmtpServerName"), std::string("smtp.example\0", 13));
  // MaxBounced was not stored beforehand, so this 0 comes from the save. LastMember must keep its
  // 41, and LastGroup must not be created.
  EXPECT_EQ(Stored(L"MaxBounced"), std::string("0\0", 2));
  EXPECT_EQ(Stored(L"LastMember"), std::string("41\0", 3));
  EXPECT_FALSE(GetRawValue(HKEY_USERS, SetupKey::kPath, L"LastGroup").found);
}

TEST_F(ConsoleServiceOk, ASetupThatCannotBeSavedKeepsTheConsoleAndTheDialog) {
  const std::wstring folder = MakeProgramFolder(L"qv ok fail ");
  ConsoleRun console;
  const HWND dialog = StartWithDialog(console, folder);
  ASSERT_NE(dialog, nullptr);
  MakeKeyReadOnly(HKEY_USERS, SetupKey::kPath);  // after start-up read it

  // Posted rather than sent: a sent click would return only after the error box had closed, and
  // this thread has to answer that box.
  PostMessageW(ChildButton(dialog, L"Ok"), BM_CLICK, 0, 0);
  ForeignBox box;
  ASSERT_TRUE(WaitForBox(console.pid(), box));
  EXPECT_EQ(box.title, L"Error - Quorvane 1.5");
  EXPECT_EQ(box.text, L"The setup could not be saved.");
  ASSERT_TRUE(ClickButton(box.hwnd, IDOK));
  // Gives a console that wrongly ends after the error time to do so before the checks.
  Sleep(500);
  EXPECT_TRUE(console.Running());
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_FALSE(Exists(folder + L"\\qvs.set"));
  EXPECT_EQ(LogEntries(folder).size(), 1u);

  // After the failed save the dialog must still work, and Cancel ends the program as usual.
  ClickButton(dialog, GetDlgCtrlID(ChildButton(dialog, L"Cancel")));
  EndsWithoutABox(console);
}
