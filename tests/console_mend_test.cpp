// The built console when its termination marker cannot be written: it warns and stays
// running, as if the shutdown had not been confirmed.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "settings/QV.h"
#include "support/Files.h"
#include "support/Process.h"

using namespace testsupport;

namespace {

const char* const kShortcut = "[InternetShortcut]\r\nURL=http://qv.example:8080/\r\n";
const wchar_t* const kAddress = L"http://qv.example:8080";

class ConsoleMend : public ::testing::Test {
 protected:
  SetupKey setup_{{L"ServerName", L"qv.example"}, {L"Port Number", L"8080"}};
};

}  // namespace

TEST_F(ConsoleMend, AMarkerThatCannotBeWrittenLeavesTheConsoleRunning) {
  const std::wstring folder = MakeProgramFolder(L"qv held ");
  const std::wstring marker = folder + L"\\qvs.trm";
  const std::wstring shortcut = folder + L"\\QVLogin.URL";
  // Held open without sharing, the marker cannot be appended to.
  HANDLE held = CreateFileW(marker.c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ConsoleRun console;
  ASSERT_TRUE(console.Start(folder, L"", L"never"));
  ASSERT_TRUE(console.Settle());
  const HWND window = console.MainWindow();

  ASSERT_TRUE(CloseAndAnswer(console, IDYES));
  ForeignBox warning;
  ASSERT_TRUE(WaitForBox(console.pid(), warning));
  EXPECT_EQ(warning.title, L"Error - Quorvane 1.5");
  EXPECT_EQ(warning.text, L"Quorvane could not be asked to shut down.");
  EXPECT_EQ(warning.buttons, std::vector<int>{IDOK});
  ASSERT_TRUE(ClickButton(warning.hwnd, IDOK));
  // The shortcut is written after the address is back in the label.
  EXPECT_TRUE(WaitFor([&] { return ReadBytes(shortcut) == kShortcut; }, 2000));
  EXPECT_TRUE(HasChildText(window, kAddress));
  EXPECT_FALSE(HasChildText(window, kShuttingDown));
  EXPECT_EQ(LogEntries(folder).size(), 1u);
  EXPECT_TRUE(console.Running());

  // Running again, not waiting: no poll ends it once the marker is gone ...
  CloseHandle(held);
  DeleteFileW(marker.c_str());
  Sleep(11000);
  EXPECT_TRUE(console.Running());
  EXPECT_TRUE(TopWindows(console.pid(), L"#32770").empty());
  EXPECT_EQ(LogEntries(folder).size(), 1u);
  // ... and the next close asks again, and this time the engine is asked to stop.
  ASSERT_TRUE(CloseAndAnswer(console, IDYES));
  EXPECT_TRUE(WaitFor([&] { return CompleteLines(marker).size() == 1; }, 2000));
  EXPECT_TRUE(HasChildText(window, kShuttingDown));
  EXPECT_FALSE(Exists(shortcut));
}
