// The built console's shutdown handshake with the stand-in engine, end to end: the
// question, the marker, the refused closes while the engine stops, and the end at the poll.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "settings/QV.h"
#include "support/Files.h"
#include "support/Process.h"

using namespace testsupport;

namespace {

const char* const kAddress = "http://qv.example:8080";
const char* const kShortcut = "[InternetShortcut]\r\nURL=http://qv.example:8080/\r\n";
const wchar_t* const kWait = L"Please wait while Quorvane shuts down.";

class ConsoleShutdown : public ::testing::Test {
 protected:
  SetupKey setup_{{L"ServerName", L"qv.example"}, {L"Port Number", L"8080"}};
};

// Asks for a close through the close box and checks the question that comes up.
ForeignBox CloseAndGetQuestion(ConsoleRun& console) {
  PostCloseBox(console.MainWindow());
  ForeignBox box;
  EXPECT_TRUE(WaitForBox(console.pid(), box));
  EXPECT_EQ(box.title, L"Quorvane");
  EXPECT_EQ(box.text, kQuestion);
  EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
  EXPECT_EQ(box.defaultButton, IDNO);
  return box;
}

void ExpectRefusedWithTheWaitBox(ConsoleRun& console, void (*close)(HWND)) {
  close(console.MainWindow());
  ForeignBox box;
  ASSERT_TRUE(WaitForBox(console.pid(), box));
  EXPECT_EQ(box.title, L"Quorvane");
  EXPECT_EQ(box.text, kWait);
  EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
  EXPECT_TRUE(ClickButton(box.hwnd, IDOK));
  Sleep(200);
  EXPECT_TRUE(console.Running());
  EXPECT_TRUE(TopWindows(console.pid(), L"#32770").empty());
}

}  // namespace

TEST_F(ConsoleShutdown, AsksThenWaitsForTheEngineAndEndsAtTheFirstTickAfterIt) {
  const std::wstring folder = MakeProgramFolder(L"qv handshake ");
  ConsoleRun console;
  // Long enough for the checks below to see the marker before the engine removes it.
  ASSERT_TRUE(console.Start(folder, L"", L"5000"));
  ASSERT_TRUE(console.Settle());
  const HWND window = console.MainWindow();
  const std::wstring marker = folder + L"\\qvs.trm";
  const std::wstring shortcut = folder + L"\\QVLogin.URL";

  // No: nothing changes.
  ForeignBox question = CloseAndGetQuestion(console);
  ASSERT_TRUE(ClickButton(question.hwnd, IDNO));
  Sleep(300);
  EXPECT_TRUE(console.Running());
  EXPECT_TRUE(HasChildText(window, QV::FromAnsi(kAddress)));
  EXPECT_EQ(ReadBytes(shortcut), kShortcut);
  EXPECT_FALSE(Exists(marker));
  EXPECT_EQ(LogEntries(folder).size(), 1u);
  EXPECT_TRUE(TopWindows(console.pid(), L"#32770").empty());

  // Yes: the engine is asked to stop; the console stays and logs nothing yet.
  question = CloseAndGetQuestion(console);
  StampWindow stamps;
  ASSERT_TRUE(ClickButton(question.hwnd, IDYES));
  const DWORD yesAt = GetTickCount();
  // The marker's line is the last of the steps that show.
  ASSERT_TRUE(WaitFor([&] { return !CompleteLines(marker).empty(); }, 2000));
  stamps.End();
  EXPECT_TRUE(HasChildText(window, kShuttingDown));
  EXPECT_FALSE(HasChildText(window, QV::FromAnsi(kAddress)));
  EXPECT_FALSE(Exists(shortcut));
  const auto lines = CompleteLines(marker);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(stamps.Contains(lines[0])) << lines[0];
  EXPECT_EQ(ReadBytes(marker), lines[0] + "\r\n");
  EXPECT_TRUE(console.Running());
  EXPECT_EQ(LogEntries(folder).size(), 1u);

  // Waiting: every further close is refused and adds nothing to the marker.
  ExpectRefusedWithTheWaitBox(console, [](HWND w) { PostCloseBox(w); });
  ExpectRefusedWithTheWaitBox(console, [](HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); });
  EXPECT_EQ(CompleteLines(marker).size(), 1u);
  EXPECT_EQ(LogEntries(folder).size(), 1u);
  EXPECT_TRUE(HasChildText(window, kShuttingDown));

  // The engine removes the marker after 5 s; the console ends at the tick 10 s after Yes.
  ASSERT_TRUE(WaitFor([&] { return !Exists(marker); }, 8000));
  EXPECT_TRUE(console.Running());
  ExpectEndAtTheFirstPoll(console, yesAt);
  EXPECT_FALSE(Exists(shortcut));
  EXPECT_EQ(EnginesRunning(folder), 0);
}

TEST_F(ConsoleShutdown, AddsItsLineToAMarkerLeftFromAnEarlierRun) {
  const std::wstring folder = MakeProgramFolder(L"qv earlier ");
  const std::wstring marker = folder + L"\\qvs.trm";
  WriteBytes(marker, "1/2/1999 3:04:05 AM\r\n");
  ConsoleRun console;
  ASSERT_TRUE(console.Start(folder, L"", L"3000"));
  ASSERT_TRUE(console.Settle());

  ForeignBox question = CloseAndGetQuestion(console);
  StampWindow stamps;
  ASSERT_TRUE(ClickButton(question.hwnd, IDYES));
  const DWORD yesAt = GetTickCount();
  ASSERT_TRUE(WaitFor([&] { return CompleteLines(marker).size() == 2; }, 2000));
  stamps.End();
  const auto lines = CompleteLines(marker);
  EXPECT_EQ(lines[0], "1/2/1999 3:04:05 AM");
  EXPECT_TRUE(stamps.Contains(lines[1])) << lines[1];

  ExpectEndAtTheFirstPoll(console, yesAt);
  EXPECT_FALSE(Exists(marker));
}
