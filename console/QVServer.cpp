// Entry point of the console.
#include <windows.h>

#include "console/SMMain.h"
#include "toolkit/Form.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  SMMain::Main();
  return tk::Run();
}
