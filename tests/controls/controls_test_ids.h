// Ids of the test dialog in controls_test.rc.
#pragma once

#define IDD_CONTROLS 400
#define IDC_BUTTON 401
#define IDC_BUTTON_WRAP 402
#define IDC_LABEL 403
#define IDC_KEY_ESC 404
#define IDC_KEY_TWO_LINES 405
#define IDC_EDIT 406
#define IDC_OTHER 407
