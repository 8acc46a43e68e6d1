// Resource identifiers shared by the .rc file and the code.
#pragma once

#define IDI_QVSERVER 1    // program icon, 32 x 32, 256 colours
#define IDB_BANNER 101    // maker's banner, 142 x 29, 256 colours
#define IDB_PRODUCT 102   // product picture, 288 x 197, 256 colours
#define IDC_POINTHAND 103 // pointing hand, hot spot at the fingertip
