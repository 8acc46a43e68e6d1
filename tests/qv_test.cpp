/*
 * Checks the log line and its file, the file probe, and the reversible stored form of a password
 * against real files, child processes and registry keys. The log tests point the globals
 * QV::ExeName and QV::LogFile into a scratch folder, call WriteLog and read the file back as
 * bytes. The password tests work out the expected form themselves from the constants in QV,
 * through Position and Substituted, and then require UnscramblePassword to give the plain text
 * back. The last fixture carries the same forms through registry values and through SaveSetup and
 * LoadSetup.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "settings/QV.h"
#include "settings/QVSetup.h"
#include "settings/QVWin.h"
#include "support/Files.h"
#include "support/Registry.h"

namespace {

using testsupport::CrLfLines;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

// A fresh folder in the temporary folder of this run's own prefix.
class ScratchFolder : public ::testing::Test {
 protected:
  // Runs before each test, so no test sees files left by another.
  void SetUp() override { folder_ = testsupport::FreshFolder(L"qv-"); }
  void TearDown() override { testsupport::RemoveFolder(folder_); }
  std::wstring folder_;
};

// ---------------------------------------------------------------------------------------
// Event log

TEST(LogText, ComposesPiecesInLineOrder) {
  // The arguments are not printed in the order they are passed: code comes before number, and
  // message comes last although it is passed before detail. The detail <x> shows that brackets
  // inside a piece are not escaped.
  struct Case {
    const wchar_t *exe, *module, *procedure, *message, *detail;
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int, and
    // the minus sign applies only after the literal has its type.
    std::int32_t number;
    std::int16_t code;
    const wchar_t* expected;
  } cases[] = {
      {L"QVServer", L"SMMain", L"LocalInit", L"Quorvane 1.5 Started.", L"", 0, 0,
       L"[QVServer] [SMMain] [LocalInit] [0]: <0> <> (Quorvane 1.5 Started.)"},
      {L"QVServer", L"SMMain", L"Main", L"Quorvane 1.5 Exited.", L"", 0, 1,
       L"[QVServer] [SMMain] [Main] [1]: <0> <> (Quorvane 1.5 Exited.)"},
      {L"QVServer", L"M", L"P", L"msg", L"d e", -2147483647 - 1, -32768,
       L"[QVServer] [M] [P] [-32768]: <-2147483648> <d e> (msg)"},
      {L"Renamed", L"M", L"P", L"", L"<x>", 2147483647, 32767,
       L"[Renamed] [M] [P] [32767]: <2147483647> <<x>> ()"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QV::LogText(c.exe, c.module, c.procedure, c.message, c.detail, c.number, c.code),
              c.expected);
}

class WriteLogTest : public ScratchFolder {
 protected:
  // The base goes first because the log path is built from folder_.
  void SetUp() override {
    ScratchFolder::SetUp();
    QV::ExeName = L"QVServer";
    QV::LogFile = folder_ + L"\\QVServer.log";
  }
  // The globals outlive the fixture, so they are cleared here; otherwise a later test could log
  // into a folder that is gone.
  void TearDown() override {
    QV::ExeName.clear();
    QV::LogFile.clear();
    ScratchFolder::TearDown();
  }
};

TEST_F(WriteLogTest, FirstLineCreatesTheLogWithStampAndCrLf) {
  // WriteLog takes its own stamp somewhere between these two calls. Accepting either one keeps the
  // test steady when the clock steps once in between.
  const std::wstring before = QV::NowStamp();
  QV::WriteLog(L"SMMain", L"LocalInit", L"Quorvane 1.5 Started.", L"", 0, 0);
  const std::wstring after = QV::NowStamp();

  const auto lines = CrLfLines(ReadBytes(QV::LogFile));
  ASSERT_EQ(lines.size(), 1u);
  const std::string text = ": [QVServer] [SMMain] [LocalInit] [0]: <0> <> (Quorvane 1.5 Started.)";
  EXPECT_TRUE(lines[0] == QV::ToAnsi(before) + text || lines[0] == QV::ToAnsi(after) + text)
      << lines[0];
}

TEST_F(WriteLogTest, AppendsToAnExistingLogAndKeepsItsLines) {
  WriteBytes(QV::LogFile, "old line 1\r\nold line 2\r\n");
  QV::WriteLog(L"SMMain", L"Main", L"Quorvane 1.5 Exited.", L"", 0, 1);
  QV::WriteLog(L"Mod", L"Proc", L"Neg", L"", -7, -3);

  const auto lines = CrLfLines(ReadBytes(QV::LogFile));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "old line 1");
  EXPECT_EQ(lines[1], "old line 2");
  // Cuts off the stamp, which differs from run to run. A line without the marker makes substr
  // throw std::out_of_range, so the test fails rather than comparing garbage.
  auto tail = [](const std::string& line) { return line.substr(line.find(": [")); };
  EXPECT_EQ(tail(lines[2]), ": [QVServer] [SMMain] [Main] [1]: <0> <> (Quorvane 1.5 Exited.)");
  EXPECT_EQ(tail(lines[3]), ": [QVServer] [Mod] [Proc] [-3]: <-7> <> (Neg)");
}

TEST_F(WriteLogTest, WritesTheAnsiCodePage) {
  QV::WriteLog(L"M", L"P", L"Gr\u00FC\u00DFe \u20AC", L"", 0, 0);  // "Grüße €"
  const std::string bytes = ReadBytes(QV::LogFile);
  // The literal is split after \xDF because a hex escape would swallow the following e as another
  // digit. The bytes are those of code page 1252, so the test needs that as the ANSI code page.
  EXPECT_NE(bytes.find("(Gr\xFC\xDF" "e \x80)\r\n"), std::string::npos) << bytes;
}

TEST_F(WriteLogTest, ALogThatCannotBeWrittenIsSkippedSilently) {
  // A folder that does not exist.
  QV::LogFile = folder_ + L"\\missing\\QVServer.log";
  QV::WriteLog(L"M", L"P", L"lost", L"", 0, 0);
  EXPECT_EQ(GetFileAttributesW(QV::LogFile.c_str()), INVALID_FILE_ATTRIBUTES);

  // A log held open by another program that shares it with nobody.
  QV::LogFile = folder_ + L"\\QVServer.log";
  WriteBytes(QV::LogFile, "kept\r\n");
  // Share mode 0 refuses every other open of the file until the handle is closed, even from this
  // same process, so WriteLog runs into a sharing violation.
  HANDLE held = CreateFileW(QV::LogFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  QV::WriteLog(L"M", L"P", L"lost", L"", 0, 0);
  // Has to come before ReadBytes, which the open handle would shut out as well.
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(QV::LogFile), "kept\r\n");

  // A folder in place of the log: it stays an empty folder.
  QV::LogFile = folder_ + L"\\folder.log";
  ASSERT_TRUE(CreateDirectoryW(QV::LogFile.c_str(), nullptr));
  QV::WriteLog(L"M", L"P", L"lost", L"", 0, 0);
  EXPECT_TRUE(GetFileAttributesW(QV::LogFile.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  // RemoveDirectoryW succeeds only on an empty folder, so the removal doubles as the check.
  EXPECT_TRUE(RemoveDirectoryW(QV::LogFile.c_str())) << "something was written into it";

  // After every refusal the next log that can be written gets its line.
  QV::LogFile = folder_ + L"\\QVServer.log";
  // Uses the file that was locked before: the old line must still be there and the new one added,
  // which shows that a failed write leaves no lasting state behind.
  QV::WriteLog(L"M", L"P", L"next", L"", 0, 0);
  EXPECT_NE(ReadBytes(QV::LogFile).find("kept\r\n"), std::string::npos);
  EXPECT_NE(ReadBytes(QV::LogFile).find("(next)\r\n"), std::string::npos);
}

// Run only as a child of TwoProcessesAppendingNeverInterleave: appends lines to the log
// named in QV_LOG_CHILD_FILE, tagged with QV_LOG_CHILD_TAG.
TEST(LogChild, DISABLED_AppendLines) {
  // Both buffers start empty, so an unset variable leaves an empty string. The assertion then
  // fails the test instead of logging to an unnamed file when someone runs the disabled tests by
  // hand.
  wchar_t file[MAX_PATH] = L"", tag[16] = L"";
  GetEnvironmentVariableW(L"QV_LOG_CHILD_FILE", file, MAX_PATH);
  GetEnvironmentVariableW(L"QV_LOG_CHILD_TAG", tag, 16);
  ASSERT_NE(file[0], L'\0');
  QV::ExeName = L"QVServer";
  QV::LogFile = file;
  // A long run of one letter makes a torn or mixed line easy to spot: a B among the A characters
  // can only come from the other process.
  const std::wstring detail(400, tag[0]);
  for (int i = 0; i < 300; ++i) QV::WriteLog(L"Child", tag, L"line", detail, i, 0);
}

TEST_F(WriteLogTest, TwoProcessesAppendingNeverInterleave) {
  wchar_t exe[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::vector<PROCESS_INFORMATION> children;
  // The variables are set in this process and inherited through the null environment argument.
  // Each child gets its copy at creation, so switching the tag to B does not disturb the child
  // already running as A.
  for (const wchar_t* tag : {L"A", L"B"}) {
    SetEnvironmentVariableW(L"QV_LOG_CHILD_FILE", QV::LogFile.c_str());
    SetEnvironmentVariableW(L"QV_LOG_CHILD_TAG", tag);
    // CreateProcessW may write into the command line, so it gets a modifiable string. The quotes
    // keep a path with blanks in one piece.
    std::wstring cmd = L"\"" + std::wstring(exe) +
                       L"\" --gtest_also_run_disabled_tests --gtest_filter=LogChild.*";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    children.push_back(pi);
  }
  // Waiting starts only after both children are launched; waiting inside the first loop would run
  // them one after the other and test no overlap.
  for (auto& pi : children) {
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    // Starts as a failure, so a GetExitCodeProcess call that fails is not mistaken for success.
    DWORD rc = 1;
    GetExitCodeProcess(pi.hProcess, &rc);
    EXPECT_EQ(rc, 0u);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  SetEnvironmentVariableW(L"QV_LOG_CHILD_FILE", nullptr);
  SetEnvironmentVariableW(L"QV_LOG_CHILD_TAG", nullptr);

  const auto lines = CrLfLines(ReadBytes(QV::LogFile));
  // Two children with 300 lines each.
  EXPECT_EQ(lines.size(), 600u);
  std::set<std::string> seen;
  for (const auto& line : lines) {
    const size_t at = line.find(": [QVServer] [Child] [");
    ASSERT_NE(at, std::string::npos) << line;
    // The marker ": [QVServer] [Child] [" is 22 characters long, so the tag letter stands right
    // behind it.
    const std::string tag = line.substr(at + 22, 1);
    // Cuts out the number. In "]: <17> <AAA", open + 4 points at the 1, and close - open - 4 gives
    // the length 2.
    const size_t open = line.find("]: <", at);
    const size_t close = line.find("> <", open);
    ASSERT_NE(close, std::string::npos) << line;
    const std::string number = line.substr(open + 4, close - open - 4);
    EXPECT_EQ(line.substr(close), "> <" + std::string(400, tag[0]) + "> (line)") << line;
    seen.insert(tag + number);
  }
  // Entries look like A17. The line count alone would miss one line lost and another written
  // twice; 600 different entries rule that out.
  EXPECT_EQ(seen.size(), 600u);
}

// ---------------------------------------------------------------------------------------
// File probe

class FileExistsTest : public ScratchFolder {};

TEST_F(FileExistsTest, TellsWhetherTheFileIsThere) {
  const std::wstring empty = folder_ + L"\\qvs.trm";
  const std::wstring full = folder_ + L"\\full.txt";
  WriteBytes(empty, "");
  WriteBytes(full, "x\r\n");
  EXPECT_EQ(QV::FileExists(empty), QV::kTrue) << "a file of length 0 is there";
  EXPECT_EQ(QV::FileExists(full), QV::kTrue);
  EXPECT_EQ(QV::FileExists(L""), QV::kFalse);
  EXPECT_EQ(QV::FileExists(folder_ + L"\\never.trm"), QV::kFalse);
  EXPECT_EQ(QV::FileExists(folder_ + L"\\no\\such\\folder.trm"), QV::kFalse);
  EXPECT_EQ(QV::FileExists(L"<>|"), QV::kFalse);

  ASSERT_TRUE(DeleteFileW(empty.c_str()));
  EXPECT_EQ(QV::FileExists(empty), QV::kFalse) << "deleted";
}

// ---------------------------------------------------------------------------------------
// Stored password form

int Position(int stored) {  // 1-based position whose plain character lands at `stored`
  // A pair is a swap, so it is searched in both directions. The same lookup therefore also tells
  // where a plain position ends up in the stored form.
  for (const auto& pair : QV::kPasswordPairs) {
    if (pair[0] == stored) return pair[1];
    if (pair[1] == stored) return pair[0];
  }
  // Not a valid position: callers subtract 1 to get an index. ConstantsMeetTheirConditions makes
  // sure that 1 to 8 are all found.
  return 0;
}

// Shifts once, and once more if the result falls into the skip range. The second result is not
// checked again.
int Substituted(int code) {
  code += QV::kPasswordShift;
  if (code >= QV::kPasswordSkipLow && code <= QV::kPasswordSkipHigh) code += QV::kPasswordShift;
  return code;
}

// The character of a single-byte code of the ANSI code page.
wchar_t Char(int code) { return QV::FromAnsi(std::string(1, static_cast<char>(code)))[0]; }
// Goes through unsigned char because a plain char may be signed, which would turn codes above 127
// into negative numbers.
int Code(wchar_t c) { return static_cast<unsigned char>(QV::ToAnsi(std::wstring(1, c))[0]); }

TEST(PasswordRule, ConstantsMeetTheirConditions) {
  // The set drops duplicates, so comparing it with 1 to 8 shows that no position is left out and
  // none lies outside.
  std::set<int> positions;
  for (const auto& pair : QV::kPasswordPairs) {
    EXPECT_NE(pair[0], pair[1]);
    positions.insert(pair[0]);
    positions.insert(pair[1]);
  }
  EXPECT_EQ(positions, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Together with the order check below, this puts the whole skip range on one side of the plain
  // codes 32 to 126.
  EXPECT_TRUE(QV::kPasswordSkipHigh < 32 || QV::kPasswordSkipLow > 126);
  EXPECT_LE(QV::kPasswordSkipLow, QV::kPasswordSkipHigh);
}

// Every code 32 to 126 in every position: the stored character is neither NUL nor a blank,
// passes the code page unchanged, sits where the position pairs put it, and comes back.
TEST(PasswordRule, EveryCodeInEveryPositionComesBack) {
  // Eight characters without a blank, so whatever is missing after the round trip comes from the
  // code under test.
  const std::wstring filler = L"QWERTYUI";
  for (int position = 1; position <= 8; ++position) {
    for (int code = 32; code <= 126; ++code) {
      std::wstring plain = filler;
      plain[static_cast<size_t>(position - 1)] = static_cast<wchar_t>(code);
      const std::wstring stored = QV::ScramblePassword(plain);
      ASSERT_EQ(stored.size(), 8u);
      const int target = Position(position);
      const wchar_t c = stored[static_cast<size_t>(target - 1)];
      const int storedCode = Code(c);
      EXPECT_GE(storedCode, 1);
      EXPECT_LE(storedCode, 255);
      EXPECT_NE(storedCode, 32);
      EXPECT_EQ(storedCode, Substituted(code)) << "code " << code << " at " << position;
      EXPECT_EQ(QV::FromAnsi(QV::ToAnsi(stored)), stored);
      std::wstring expected = plain;
      // Unscrambling drops blanks wherever they stand. With a blank at position 3, "QW RTYUI"
      // comes back as "QWRTYUI".
      if (code == 32) expected.erase(static_cast<size_t>(position - 1), 1);
      EXPECT_EQ(QV::UnscramblePassword(stored), expected) << "code " << code << " at "
                                                          << position;
    }
  }
}

TEST(PasswordRule, AcceptedLengthsComeBackWhole) {
  for (const wchar_t* plain :
       {L"!!!!!", L"~~~~~~", L"abc12", L"Pass#07", L"zZ9!~`{}", L"AAAAAAAA", L"12345678"}) {
    // The samples have 5 to 8 characters and no blanks of their own, so padding is all the reverse
    // has to remove.
    const std::wstring stored = QV::ScramblePassword(plain);
    EXPECT_EQ(stored.size(), 8u) << QV::ToAnsi(plain);
    EXPECT_EQ(QV::UnscramblePassword(stored), plain);
    EXPECT_EQ(QV::ScramblePassword(plain), stored) << "equal passwords, equal forms";
  }
  // Five characters are filled with three blanks, which are scrambled like the rest.
  EXPECT_EQ(QV::ScramblePassword(L"abc12"), QV::ScramblePassword(L"abc12   "));
}

TEST(PasswordRule, EmptyTextAndBlanks) {
  const std::wstring stored = QV::ScramblePassword(L"");
  // Empty text is padded to eight blanks. They all become the same character, so swapping
  // positions changes nothing.
  EXPECT_EQ(stored, std::wstring(8, Char(Substituted(32))));
  EXPECT_EQ(QV::UnscramblePassword(stored), L"");
  // The reverse cannot tell a typed blank from padding, so a password containing blanks does not
  // come back whole.
  EXPECT_EQ(QV::UnscramblePassword(QV::ScramblePassword(L"ab cd")), L"abcd");
  EXPECT_EQ(QV::UnscramblePassword(QV::ScramblePassword(L" a b c ")), L"abc");
}

TEST(PasswordRule, WidthAndLength) {
  // Beyond the width nothing is used.
  EXPECT_EQ(QV::ScramblePassword(L"abcdefghXYZ"), QV::ScramblePassword(L"abcdefgh"));
  EXPECT_EQ(QV::UnscramblePassword(QV::ScramblePassword(L"abcdefghXYZ")), L"abcdefgh");

  // Width 10: the last two are substituted and keep their places.
  const std::wstring wide = QV::ScramblePassword(L"abcdefghij", 10);
  ASSERT_EQ(wide.size(), 10u);
  EXPECT_EQ(wide.substr(0, 8), QV::ScramblePassword(L"abcdefgh"));
  EXPECT_EQ(Code(wide[8]), Substituted('i'));
  EXPECT_EQ(Code(wide[9]), Substituted('j'));
  EXPECT_EQ(QV::UnscramblePassword(wide), L"abcdefgh");
  // Places 9 and 10 lie outside the swaps and hold padding here, so both show the substituted
  // blank.
  EXPECT_EQ(QV::ScramblePassword(L"ab", 10).substr(8), std::wstring(2, Char(Substituted(32))));

  // The reverse needs 8 characters and reads only 8.
  const std::wstring stored = QV::ScramblePassword(L"secret12");
  EXPECT_EQ(QV::UnscramblePassword(L""), L"");
  // One character short gives empty text, not a partial password.
  EXPECT_EQ(QV::UnscramblePassword(stored.substr(0, 7)), L"");
  EXPECT_EQ(QV::UnscramblePassword(stored + L"x"), L"secret12");
  EXPECT_EQ(QV::UnscramblePassword(stored + L"xyz!"), L"secret12");
}

TEST(PasswordRule, HandTypedValuesGiveAtMostEightCharacters) {
  for (const wchar_t* typed : {L"abcdefgh", L"12345678", L"\u00E0\u00E0\u00E0\u00E0zzzz",
                               L"\u0100\u4E2D\u00FF\u00A0\u0001\u007F!!"}) {
    // Only the length is pinned here, since these values did not come from ScramblePassword.
    EXPECT_LE(QV::UnscramblePassword(typed).size(), 8u) << QV::ToAnsi(typed);
  }
}

// The stored form of every code in every position survives the real registry: written and
// read by the registry procedures, and saved and loaded with the setup (whose load trims).
class PasswordRegistryTest : public ::testing::Test {
 protected:
  // Built with the fixture and destroyed with it, so the registry is redirected before the test
  // body starts and mapped back after it ends.
  testsupport::RegistrySandbox sandbox_;
};

TEST_F(PasswordRegistryTest, StoredFormsSurviveTheRegistry) {
  // RegOpen does not create a missing key, so the key has to exist first.
  testsupport::CreateKey(HKEY_USERS, QVSetup::kSetupKey);
  HKEY key = nullptr;
  ASSERT_TRUE(QVWin::RegOpen(key, HKEY_USERS, QVSetup::kSetupKey, KEY_ALL_ACCESS));
  for (int position = 1; position <= 8; ++position) {
    for (int code = 32; code <= 126; ++code) {
      std::wstring plain = L"abcdefgh";
      plain[static_cast<size_t>(position - 1)] = static_cast<wchar_t>(code);
      const std::wstring stored = QV::ScramblePassword(plain);
      ASSERT_TRUE(QVWin::RegSetString(key, L"Root Password", stored));
      std::wstring back;
      ASSERT_TRUE(QVWin::RegQueryString(key, L"Root Password", back));
      EXPECT_EQ(back, stored) << "code " << code << " at " << position;
    }
  }
  QVWin::RegClose(key);

  wchar_t temp[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, temp);
  QV::AppPath = temp;
  // The tests append "\\qvs.set" with a backslash of their own, and GetTempPathW returns a path
  // that already ends in one.
  QV::AppPath.pop_back();  // without its final backslash
  for (int code = 32; code <= 126; ++code) {
    // Repeating one character puts it at both ends of the stored form, where trimming on load
    // would remove it if it were a blank.
    const std::wstring plain(code == 32 ? 5 : 8, static_cast<wchar_t>(code));
    QVSetup::SetupInfo setup;
    setup.RootPassword = QV::ScramblePassword(plain);
    ASSERT_TRUE(QVSetup::SaveSetup(setup));
    QVSetup::SetupInfo loaded;
    QVSetup::LoadSetup(loaded);
    EXPECT_EQ(loaded.RootPassword, setup.RootPassword) << "code " << code;
    EXPECT_EQ(QV::UnscramblePassword(loaded.RootPassword), code == 32 ? L"" : plain);
  }
  // The path is built from AppPath, so the file has to go before the global is cleared.
  DeleteFileW((QV::AppPath + L"\\qvs.set").c_str());
  QV::AppPath.clear();
}

}  // namespace
