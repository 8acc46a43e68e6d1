// The setup dialog: ports, host name, smarthosts, path alias, codebase URL and the
// administrator's address and password.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/Form.h"

namespace FSetup {

extern tk::Form Form;
extern tk::Label Label1;  // heading
extern tk::Frame Frame2;  // web server
extern tk::TextBox TextPath;
extern tk::Label Label3;
extern tk::TextBox TextServerName;
extern tk::Label Label4;
extern tk::TextBox TextBase;
extern tk::Frame Frame3;  // smarthost
extern tk::Label Label5;
extern tk::TextBox TextSMTP;
extern tk::Frame Frame1;  // ports
extern tk::TextBox MEBPort;
extern tk::TextBox MEBSMTPPort;
extern tk::Frame Frame4;  // administrator
extern tk::TextBox TextEmail;
extern tk::TextBox TextRoot;
extern tk::TextBox TextVerify;
extern tk::Button CmdOk;
extern tk::Button Command1;  // Defaults
extern tk::Button CmdCancel;
extern tk::Button CmdHelp;

// The field labels, one control array: elements 0, 1, 2, 3, 5 and 6.
tk::Label& Label2(int index);

// The last accepted texts of the two port boxes.
extern std::wstring LastPortText;
extern std::wstring LastSmtpPortText;

void Form_Load();
void Form_Unload(std::int16_t& cancel);
void MEBPort_Change();
void MEBSMTPPort_Change();
void TextRoot_Change();
void TextServerName_KeyPress(std::int16_t& keyAscii);
void TextSMTP_KeyPress(std::int16_t& keyAscii);
void TextBase_KeyPress(std::int16_t& keyAscii);
void CmdOk_Click();
void Command1_Click();
void CmdCancel_Click();
void CmdHelp_Click();

}  // namespace FSetup
