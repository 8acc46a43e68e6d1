// The About box: banner, product picture, copyright line and OK.
#pragma once

#include "toolkit/Form.h"

namespace FAbout {

extern tk::Form Form;
extern tk::PictureBox Picture3;  // blue band holding OK
extern tk::Button CmdOk;
extern tk::PictureBox Picture4;  // banner
extern tk::Label lblCopyright;
extern tk::PictureBox Picture2;  // product picture

void Form_Load();
void FormLoadAbout();
void CmdOk_Click();

}  // namespace FAbout
