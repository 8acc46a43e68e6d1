// The main window: product picture, copyright line, the web address, Setup and Login, and
// the File and Help menus.
#pragma once

#include <cstdint>

#include "toolkit/Form.h"

namespace FMain {

extern tk::Form Form;
extern tk::PictureBox Picture2;  // banner
extern tk::PictureBox Picture1;  // product picture
extern tk::PictureBox Picture4;  // black band with the address
extern tk::Label Label1;
extern tk::Label ServerURL;
extern tk::PictureBox Picture3;  // blue band with the buttons
extern tk::Button Command1;      // Setup
extern tk::Button Command3;      // Login
extern tk::Timer TSetup;
extern tk::Label lblCopyright;

extern tk::MenuItem mnuFile;
extern tk::MenuItem mnuSetup;
extern tk::MenuItem s11;
extern tk::MenuItem mnuExit;
extern tk::MenuItem mnuHelp;
extern tk::MenuItem mnuDlgWinHelp;
extern tk::MenuItem s1;
extern tk::MenuItem mnuAbout;

void Form_Load();
void Form_QueryUnload(std::int16_t& cancel, std::int16_t unloadMode);
void Form_Unload(std::int16_t& cancel);
void Command1_Click();
void Command3_Click();
void ServerURL_Click();
void ServerURL_DblClick();
void mnuSetup_Click();
void mnuExit_Click();
void mnuDlgWinHelp_Click();
void mnuAbout_Click();
void TSetup_Timer();

}  // namespace FMain
