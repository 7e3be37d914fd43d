// Resource ids of the program: plain defines, read by windres and by C++ alike.
#ifndef TAPDECK_RESOURCES_RESOURCE_H_
#define TAPDECK_RESOURCES_RESOURCE_H_

// String table (a namespace of its own: 102 here is not the dialog 102).
#define IDS_MENU_ABOUT 101
#define IDS_MENU_COMMON_SETUP 102
#define IDS_MENU_HELP 103
// First item of the profile list; the program inserts it itself.
#define IDS_ADD_PROFILE 104
#define IDS_MENU_SEND_TEXT 112
#define IDS_MENU_WAKE 113

// The commands the main window adds to its system menu (WM_SYSCOMMAND codes).
#define IDM_ABOUT 16
#define IDM_COMMON_SETUP 32
#define IDM_HELP 48
#define IDM_SEND_TEXT 64
#define IDM_WAKE 80

#define IDD_TAPDECK_DIALOG 102
#define IDR_MAINFRAME 128

// Connection bar of the main window.
#define IDC_PROFILE 1005
#define IDC_EDIT_PROFILE 1006
#define IDC_CONNECT 1007
#define IDC_STATUS 1008
#define IDC_FOCUS_HOLDER 1013

// On-screen keys and the two spacers between them, in template order.
#define IDC_KEY_ESC 1012
#define IDC_KEY_F1 1014
#define IDC_KEY_F2 1015
#define IDC_KEY_F3 1016
#define IDC_KEY_F4 1017
#define IDC_KEY_F5 1018
#define IDC_KEY_F6 1019
#define IDC_KEY_F7 1020
#define IDC_KEY_F8 1021
#define IDC_KEY_F9 1022
#define IDC_KEY_F10 1023
#define IDC_KEY_F11 1024
#define IDC_KEY_F12 1025
#define IDC_KEY_PRTSC 1026
#define IDC_KEY_INS 1027
#define IDC_KEY_DEL 1028
#define IDC_KEY_NUMLOCK 1029
#define IDC_KEY_STATE_REFRESH 1112
#define IDC_KEY_HANKAKU 1086
#define IDC_KEY_1 1032
#define IDC_KEY_2 1033
#define IDC_KEY_3 1034
#define IDC_KEY_4 1035
#define IDC_KEY_5 1036
#define IDC_KEY_6 1037
#define IDC_KEY_7 1038
#define IDC_KEY_8 1039
#define IDC_KEY_9 1040
#define IDC_KEY_0 1045
#define IDC_KEY_MINUS 1041
#define IDC_KEY_CARET 1042
#define IDC_KEY_YEN 1044
#define IDC_KEY_BS 1085
#define IDC_KEY_NUM_TAB 1096
#define IDC_KEY_NUM_DIVIDE 1097
#define IDC_KEY_NUM_MULTIPLY 1098
#define IDC_KEY_NUM_SUBTRACT 1100
#define IDC_KEY_TAB 1031
#define IDC_KEY_Q 1047
#define IDC_KEY_W 1048
#define IDC_KEY_E 1049
#define IDC_KEY_R 1050
#define IDC_KEY_T 1051
#define IDC_KEY_Y 1052
#define IDC_KEY_U 1053
#define IDC_KEY_I 1054
#define IDC_KEY_O 1055
#define IDC_KEY_P 1056
#define IDC_KEY_AT 1057
#define IDC_KEY_LBRACKET 1058
#define IDC_KEY_ENTER 1083
#define IDC_KEY_NUM_7 1101
#define IDC_KEY_NUM_8 1102
#define IDC_KEY_NUM_9 1103
#define IDC_KEY_NUM_ADD 1099
#define IDC_KEY_CAPSLOCK 1046
#define IDC_KEY_A 1061
#define IDC_KEY_S 1062
#define IDC_KEY_D 1063
#define IDC_KEY_F 1064
#define IDC_KEY_G 1065
#define IDC_KEY_H 1066
#define IDC_KEY_J 1067
#define IDC_KEY_K 1068
#define IDC_KEY_L 1069
#define IDC_KEY_SEMICOLON 1070
#define IDC_KEY_COLON 1071
#define IDC_KEY_RBRACKET 1059
#define IDC_KEY_NUM_4 1104
#define IDC_KEY_NUM_5 1105
#define IDC_KEY_NUM_6 1106
#define IDC_KEY_LSHIFT 1060
#define IDC_KEY_Z 1072
#define IDC_KEY_X 1073
#define IDC_KEY_C 1074
#define IDC_KEY_V 1075
#define IDC_KEY_B 1076
#define IDC_KEY_N 1077
#define IDC_KEY_M 1078
#define IDC_KEY_COMMA 1079
#define IDC_KEY_PERIOD 1080
#define IDC_KEY_SLASH 1081
#define IDC_KEY_BACKSLASH 1082
#define IDC_KEY_RSHIFT 1084
#define IDC_KEY_UP 1093
#define IDC_SPACER_RIGHT 1115
#define IDC_KEY_NUM_1 1107
#define IDC_KEY_NUM_2 1108
#define IDC_KEY_NUM_3 1109
#define IDC_SPACER_LEFT 1114
#define IDC_KEY_LCTRL 1087
#define IDC_KEY_WIN 1088
#define IDC_KEY_ALT 1089
#define IDC_KEY_MUHENKAN 1118
#define IDC_KEY_SPACE 1090
#define IDC_KEY_HENKAN 1119
#define IDC_KEY_KANA 1120
#define IDC_KEY_RCTRL 1091
#define IDC_KEY_LEFT 1092
#define IDC_KEY_DOWN 1094
#define IDC_KEY_RIGHT 1095
#define IDC_KEY_NUM_0 1110
#define IDC_KEY_NUM_DECIMAL 1111
#define IDC_KEY_RESTART 1117
#define IDC_KEY_POWER_OFF 1116
#define IDC_KEY_NUM_ENTER 1113

// The settings dialogs and the about box.
#define IDD_ABOUTBOX 100
#define IDD_COMMON_SETUP 131
#define IDD_COMM_SETUP 134

// Items of the common settings dialog's log level list, one per level from 0 to 6 and
// numbered in that order; the dialog adds them to the list itself.
#define IDS_LOG_LEVEL_NONE 105
#define IDS_LOG_LEVEL_TITLE 106
#define IDS_LOG_LEVEL_ERROR 107
#define IDS_LOG_LEVEL_WARNING 108
#define IDS_LOG_LEVEL_SUMMARY 109
#define IDS_LOG_LEVEL_DETAIL 110
#define IDS_LOG_LEVEL_ALL 111

// Common settings dialog, in template order.
#define IDC_COMMON_COMM_GROUP 1004
#define IDC_RECV_WAIT_LABEL 1036
#define IDC_RECV_WAIT 1037
#define IDC_RECV_WAIT_RANGE 1038
#define IDC_LOG_DIR_LABEL 1020
#define IDC_SELECT_FOLDER 1022
#define IDC_LOG_DIR 1021
#define IDC_WRITE_LOG 1023
#define IDC_LOG_LEVEL 1051
#define IDC_COMMON_KEYBOARD_GROUP 1024
#define IDC_PERMIT_PHYSICAL 1025
#define IDC_PERMIT_BEEP 1026

// Connection settings dialog, in template order.
#define IDC_COMM_LAN_GROUP 1009
#define IDC_COMM_IP_GROUP 1010
#define IDC_IPV4 1011
#define IDC_IPV6 1012
#define IDC_HOST_NAME_LABEL 1008
#define IDC_HOST_NAME 1019
#define IDC_PORT_LABEL 1013
#define IDC_PORT 1014
#define IDC_PORT_RANGE 1015
#define IDC_CONN_WAIT_LABEL 1020
#define IDC_CONN_WAIT 1021
#define IDC_CONN_WAIT_UNIT 1022
#define IDC_COMM_WAIT_LABEL 1016
#define IDC_COMM_WAIT 1017
#define IDC_COMM_WAIT_UNIT 1018
#define IDC_PERMIT_ID_LABEL 1005
#define IDC_PERMIT_ID 1006
#define IDC_PERMIT_ID_HINT 1007
#define IDC_MAC_ADDRESS_LABEL 1023
#define IDC_MAC_ADDRESS 1024
#define IDC_MAC_ADDRESS_HINT 1025

// The send-text window, in template order; its send and cancel buttons are IDOK and
// IDCANCEL.
#define IDD_SEND_TEXT 136
#define IDC_SEND_TEXT_BOX 1201
#define IDC_SEND_TEXT_PROGRESS 1202
#define IDC_SEND_TEXT_RESULT 1203

// About box.
#define IDC_ABOUT_ICON 1000
#define IDC_ABOUT_TITLE 1001
#define IDC_ABOUT_COPYRIGHT 1002
#define IDC_ABOUT_WEB_ADDRESS 1003

#endif  // TAPDECK_RESOURCES_RESOURCE_H_
