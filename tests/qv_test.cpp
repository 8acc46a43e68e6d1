#include <gtest/gtest.h>

#include "settings/QV.h"

TEST(LogText, ComposesPiecesInLineOrder) {
  struct Case {
    const wchar_t *module, *procedure, *message, *detail;
    std::int32_t number;
    std::int16_t code;
    const wchar_t* expected;
  } cases[] = {
      {L"SMMain", L"LocalInit", L"Quorvane 1.5 Started.", L"", 0, 0,
       L"[QVServer] [SMMain] [LocalInit] [0]: <0> <> (Quorvane 1.5 Started.)"},
      {L"SMMain", L"Main", L"Quorvane 1.5 Exited.", L"", 0, 1,
       L"[QVServer] [SMMain] [Main] [1]: <0> <> (Quorvane 1.5 Exited.)"},
      {L"M", L"P", L"msg", L"d e", -2147483647 - 1, -32768,
       L"[QVServer] [M] [P] [-32768]: <-2147483648> <d e> (msg)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QV::LogText(L"QVServer", c.module, c.procedure, c.message, c.detail, c.number,
                          c.code),
              c.expected);
}
