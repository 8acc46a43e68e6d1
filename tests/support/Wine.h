// Small facts about the test machine that several test programs need.
#pragma once

#include <string>

namespace testsupport {

// Folder of the running test program.
std::wstring ProgramFolder();

}  // namespace testsupport
