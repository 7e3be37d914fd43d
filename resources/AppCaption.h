// The program's caption: the main window's, and that of every message box the program
// shows with its windows. The main window's template in Tapdeck.rc, which is in code page
// 932 and cannot include this, carries the same text; resources_test holds the two equal.
#pragma once

inline constexpr char kAppCaption[] = "遠隔キーボードクライアント";
