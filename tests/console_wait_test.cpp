// The built console waiting for a slow engine and for one that never stops.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "settings/QV.h"
#include "support/Files.h"
#include "support/Process.h"

using namespace testsupport;

namespace {


class ConsoleWait : public ::testing::Test {
 protected:
  SetupKey setup_{{L"ServerName", L"qv.example"}, {L"Port Number", L"8080"}};
};

}  // namespace

TEST_F(ConsoleWait, WaitsAsLongAsTheEngineKeepsItsMarker) {
  // One engine stops after the first poll, the other never does.
  ConsoleRun late;
  ConsoleRun never;
  ASSERT_TRUE(late.Start(MakeProgramFolder(L"qv late "), L"", L"12500"));
  ASSERT_TRUE(never.Start(MakeProgramFolder(L"qv never "), L"", L"never"));
  ASSERT_TRUE(late.Settle());
  ASSERT_TRUE(never.Settle());
  ASSERT_TRUE(CloseAndAnswer(late, IDYES));
  const DWORD lateYes = GetTickCount();
  ASSERT_TRUE(CloseAndAnswer(never, IDYES));
  const DWORD neverYes = GetTickCount();

  // The first poll found the slow engine's marker; its removal is seen at the second.
  EXPECT_TRUE(WaitFor([&] { return !Exists(late.File(L"qvs.trm")); }, 15000));
  EXPECT_TRUE(late.Running());
  EXPECT_TRUE(HasChildText(late.MainWindow(), kShuttingDown));
  ASSERT_TRUE(late.WaitEnd(lateYes + 26000 - GetTickCount()));
  const DWORD took = GetTickCount() - lateYes;
  EXPECT_GE(took, 19000u);
  EXPECT_LE(took, 25000u);  // the second tick, well before a third one
  EXPECT_EQ(late.ExitCode(), 0u);
  auto log = LogEntries(late.folder());
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].text, LogText("FormQueryUnloadMain", 0, "Exited."));

  // Two polls on, the console whose engine keeps the marker is still waiting.
  const DWORD due = neverYes + 25000;
  if (static_cast<int>(due - GetTickCount()) > 0) Sleep(due - GetTickCount());
  ASSERT_TRUE(never.Running());
  EXPECT_TRUE(HasChildText(never.MainWindow(), kShuttingDown));
  PostCloseBox(never.MainWindow());
  ForeignBox box;
  ASSERT_TRUE(WaitForBox(never.pid(), box));
  EXPECT_EQ(box.text, L"Please wait while Quorvane shuts down.");
  EXPECT_TRUE(ClickButton(box.hwnd, IDOK));
  EXPECT_EQ(CompleteLines(never.File(L"qvs.trm")).size(), 1u);
  EXPECT_EQ(LogEntries(never.folder()).size(), 1u);
  EXPECT_TRUE(never.Running());
}
