// Stands in for the keyboard window until it exists: proves the tool chain end to end.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  MessageBoxA(nullptr, "遠隔キーボードクライアント", "Tapdeck", MB_OK | MB_ICONINFORMATION);
  return 0;
}
