// The built console started as a process in normal mode: the engine's command line, the
// single-copy rule, the web address and the login shortcut, a missing engine.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "settings/QV.h"
#include "support/Files.h"
#include "support/Process.h"

using namespace testsupport;

namespace {

const wchar_t* const kHost = L"qv.example";

std::string Shortcut(const std::string& address) {
  return "[InternetShortcut]\r\nURL=" + address + "/\r\n";
}

}  // namespace

TEST(ConsoleStart, HandsItsArgumentTextToTheEngineUnchanged) {
  SetupKey setup({{L"ServerName", kHost}});
  struct Case {
    const char* name;
    const wchar_t* folderTag;
    const wchar_t* commandLine;  // {exe}: the console's full path
    const char* arguments;       // what must follow "-start Quorvane 1.5 "
  };
  // The program name ends at its closing quote or, when not quoted, at the first blank. The blanks
  // that follow are dropped and the rest stays byte for byte, quotes included: QVServer.exe "x y"
  // z leaves "x y"  z with both inner blanks.
  const Case cases[] = {
      {"no argument text", L"qv args0 ", L"\"{exe}\"", ""},
      {"one word", L"qv args1 ", L"\"{exe}\" abc", "abc"},
      {"two blanks inside", L"qv args2 ", L"\"{exe}\" a  b", "a  b"},
      {"trailing blank", L"qv args3 ", L"\"{exe}\" abc ", "abc "},
      // In normal mode the setup switch is only passed on; the separating blanks go.
      {"setup switch between blanks", L"qv args4 ", L"\"{exe}\"  -SETUP ", "-SETUP "},
      {"program name not quoted", L"qv args5 ", L"QVServer.exe \"x y\"  z", "\"x y\"  z"},
      {"folder name with blanks", L"Quorvane Server ", L"\"{exe}\" abc", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Engine starts and running engines are looked up by folder, so a folder of its own keeps each
    // case from counting another's engine.
    const std::wstring folder = MakeProgramFolder(c.folderTag);
    ConsoleRun console;
    ASSERT_TRUE(console.Start(folder, c.commandLine));
    ASSERT_TRUE(console.Settle());

    // The blank after 1.5 stays even when no argument text follows, so the first case expects a
    // line that ends in a blank.
    const std::string expected =
        "\"" + QV::ToAnsi(folder) + "\\QVManager.EXE\" -start Quorvane 1.5 " + c.arguments;
    // Comparing with a list of one also proves that the engine was started just once.
    EXPECT_EQ(EngineCommandLines(folder), std::vector<std::string>{expected});
    // Minimized and not activated, so that the console keeps the focus.
    EXPECT_EQ(EngineShowStates(folder), std::vector<std::string>{std::to_string(SW_SHOWMINNOACTIVE)});
    // Matters most for the -SETUP case: the switch must reach the engine without opening the setup
    // window here. #32770 is the window class of system dialogs, so message boxes are ruled out
    // too.
    EXPECT_TRUE(TopWindows(console.pid(), nullptr, L"Quorvane 1.5 - Setup").empty());
    EXPECT_TRUE(TopWindows(console.pid(), L"#32770").empty());
    EXPECT_EQ(EnginesRunning(folder), 1);
    console.Terminate();
  }
}

TEST(ConsoleStart, ShowsTheStoredAddressAndWritesTheLoginShortcut) {
  struct Case {
    const wchar_t* port;  // the stored "Port Number"; null: none stored
    const char* address;
  };
  // Port 80 and a missing port both give the address without a number. 1 and 32767 are the ends of
  // the positive 16-bit range.
  const Case cases[] = {
      {L"80", "http://qv.example"},
      {L"8080", "http://qv.example:8080"},
      {L"1", "http://qv.example:1"},
      {L"32767", "http://qv.example:32767"},
      {nullptr, "http://qv.example"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Filled with the host alone; the port is added below only when the case has one, so the null
    // case runs without a stored value.
    SetupKey setup({{L"ServerName", kHost}});
    if (c.port) setup.Set(L"Port Number", c.port);
    const std::wstring folder = MakeProgramFolder(L"qv address" + std::to_wstring(n++) + L" ");
    // A file with another address already lies there, so the later comparison proves that start-up
    // replaces the content and does not merely create a missing file.
    WriteBytes(folder + L"\\QVLogin.URL", "[InternetShortcut]\r\nURL=http://stale/\r\n");
    // Opened before the start and ended after the console has settled, so the stamp of the
    // "Started." line must fall between the two.
    StampWindow stamps;
    ConsoleRun console;
    ASSERT_TRUE(console.Start(folder));
    ASSERT_TRUE(console.Settle());
    stamps.End();
    const HWND window = console.MainWindow();

    EXPECT_TRUE(HasChildText(window, QV::FromAnsi(c.address)));
    EXPECT_FALSE(HasChildText(window, L"Please wait..."));
    EXPECT_EQ(ReadBytes(folder + L"\\QVLogin.URL"), Shortcut(c.address));
    const auto log = LogEntries(folder);
    // Must be an ASSERT, since the next lines index log[0].
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, LogText("LocalInit", 0, "Started."));
    EXPECT_TRUE(stamps.Contains(log[0].stamp)) << log[0].stamp;
    console.Terminate();
  }
}

TEST(ConsoleStart, StartsWithoutItsEngine) {
  SetupKey setup({{L"ServerName", kHost}, {L"Port Number", L"8080"}});
  // The false makes the folder without an engine; Settle below gets false to match.
  const std::wstring folder = MakeProgramFolder(L"qv no engine ", false);
  ConsoleRun console;
  ASSERT_TRUE(console.Start(folder, ConsoleRun::WithArguments(L"abc")));
  ASSERT_TRUE(console.Settle(false));
  const HWND window = console.MainWindow();
  // The checks below include one for something that must not appear. The pause gives a late
  // message box or an early exit time to show itself.
  Sleep(500);

  EXPECT_TRUE(console.Running());
  EXPECT_TRUE(HasChildText(window, L"http://qv.example:8080"));
  EXPECT_EQ(ReadBytes(folder + L"\\QVLogin.URL"), Shortcut("http://qv.example:8080"));
  const auto log = LogEntries(folder);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, LogText("LocalInit", 0, "Started."));
  EXPECT_TRUE(TopWindows(console.pid(), L"#32770").empty()) << "no message about the engine";
}

TEST(ConsoleStart, ASecondCopyEndsAtOnceAndLeavesTheFirstAlone) {
  SetupKey setup({{L"ServerName", kHost}, {L"Port Number", L"8080"}});
  const std::wstring folder = MakeProgramFolder(L"qv second ");
  ConsoleRun first;
  ASSERT_TRUE(first.Start(folder));
  ASSERT_TRUE(first.Settle());
  const HWND window = first.MainWindow();
  const std::wstring shortcut = folder + L"\\QVLogin.URL";
  // Both copies would write the same address, so equal content could not reveal a rewrite by the
  // second copy. The unchanged write time does.
  const ULONGLONG shortcutWritten = WriteTime(shortcut);

  StampWindow stamps;
  ConsoleRun second;
  ASSERT_TRUE(second.Start(folder, ConsoleRun::WithArguments(L"second")));
  bool sawWindow = false;
  // Polls at a short interval because a window of the second copy might show only briefly. Once
  // seen, the flag stays true, even if the window has gone by the next poll.
  EXPECT_TRUE(WaitFor([&] {
    sawWindow = sawWindow || !TopWindows(second.pid(), nullptr).empty();
    return !second.Running();
  }, 10000, 1));
  stamps.End();
  EXPECT_FALSE(sawWindow);
  Sleep(1000);  // an engine started by the second copy would have recorded itself by now

  // The two copies share the folder's log: entry 0 is the first copy's start, entry 1 the second
  // copy's exit, whose stamp must fall in the window opened just before that start.
  const auto log = LogEntries(folder);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].text, LogText("Main", 1, "Exited."));
  EXPECT_TRUE(stamps.Contains(log[1].stamp)) << log[1].stamp;
  EXPECT_EQ(EngineCommandLines(folder).size(), 1u);
  EXPECT_EQ(EnginesRunning(folder), 1);
  // This marker belongs to the wait for the engine at shutdown. The second copy's exit must not
  // leave one beside the engine that the first copy still uses.
  EXPECT_FALSE(Exists(folder + L"\\qvs.trm"));

  // The first copy runs on as it was.
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(first.MainWindow(0), window);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(HasChildText(window, L"http://qv.example:8080"));
  EXPECT_EQ(WriteTime(shortcut), shortcutWritten);
  EXPECT_EQ(ReadBytes(shortcut), Shortcut("http://qv.example:8080"));
}

TEST(ConsoleStart, OfTwentyCopiesStartedAtOnceExactlyOneRuns) {
  SetupKey setup({{L"ServerName", kHost}});
  const std::wstring folder = MakeProgramFolder(L"qv twenty ");
  std::vector<std::unique_ptr<ConsoleRun>> copies;
  // No Settle between the starts, so that the copies really compete for the single place.
  for (int i = 0; i < 20; ++i) {
    copies.push_back(std::make_unique<ConsoleRun>());
    ASSERT_TRUE(copies.back()->Start(folder));
  }
  auto running = [&] {
    std::vector<ConsoleRun*> alive;
    for (auto& c : copies)
      if (c->Running()) alive.push_back(c.get());
    return alive;
  };
  // Each copy writes one line, 1 "Started." and 19 "Exited.", hence 20. Both conditions are
  // needed: a copy may have logged its exit while its process is still ending.
  ASSERT_TRUE(WaitFor([&] { return running().size() == 1 && LogEntries(folder).size() == 20; }, 60000))
      << running().size() << " copies running, " << LogEntries(folder).size() << " log lines";
  ConsoleRun* survivor = running().front();
  ASSERT_NE(survivor->MainWindow(), nullptr);
  // The survivor's log line does not prove that its engine has recorded itself yet, so that is
  // awaited separately. The pause after it lets a surplus engine show up before the counts.
  ASSERT_TRUE(WaitFor([&] { return !EngineCommandLines(folder).empty(); }, 15000));
  Sleep(1000);

  int mainWindows = 0;
  for (auto& c : copies) mainWindows += static_cast<int>(TopWindows(c->pid(), nullptr, L"Quorvane 1.5").size());
  EXPECT_EQ(mainWindows, 1);
  EXPECT_EQ(EngineCommandLines(folder).size(), 1u);
  EXPECT_EQ(EnginesRunning(folder), 1);
  int started = 0;
  int exited = 0;
  // Every line must be one of the two known texts. Any other is reported with its stamp, and the
  // loop goes on to the rest.
  for (const LogEntry& e : LogEntries(folder)) {
    if (e.text == LogText("LocalInit", 0, "Started.")) ++started;
    else if (e.text == LogText("Main", 1, "Exited.")) ++exited;
    else ADD_FAILURE() << "unexpected log line: " << e.stamp << ": " << e.text;
  }
  EXPECT_EQ(started, 1);
  EXPECT_EQ(exited, 19);
}
