// Ids of the test dialog in framework_test.rc.
#pragma once

#define IDD_TEST 300
#define IDC_DRAW_BUTTON 301
#define IDC_STATIC_FIRST 302
#define IDC_STATIC_LAST 304
#define IDC_EDIT 305
#define IDC_CHECK 306
#define IDC_RADIO_ONE 307
#define IDC_RADIO_TWO 308
#define IDS_JAPANESE 310
#define IDS_EMPTY_SLOT 311
