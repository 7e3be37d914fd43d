// The click bench's baseline: a minimal one-button Win32 program. It connects to the
// server at 127.0.0.1 on the port its command line names and, at each click on its
// button, sends on that open socket the request that Tapdeck sends for a click on "Ａ",
// then reads the reply.
#include <windows.h>
#include <winsock2.h>

#include <cstdlib>

namespace {

const char kRequest[] = "8,4,41,0,0";
const int kButtonId = 1;
SOCKET g_hSocket = INVALID_SOCKET;

LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
        send(g_hSocket, kRequest, sizeof(kRequest) - 1, 0);
        char achReply[64];
        recv(g_hSocket, achReply, sizeof(achReply), 0);
      }
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcA(hWnd, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR pszCommandLine, int) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(std::atoi(pszCommandLine)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  g_hSocket = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(g_hSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return 1;

  WNDCLASSA wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = hInstance;
  wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "ClickBaseline";
  ::RegisterClassA(&wc);
  HWND hWnd = ::CreateWindowExA(0, "ClickBaseline", "ClickBaseline",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 400, 200,
                                120, nullptr, nullptr, hInstance, nullptr);
  ::CreateWindowExA(0, "BUTTON", "A", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 60, 20, 60, 40, hWnd,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), hInstance, nullptr);
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  closesocket(g_hSocket);
  WSACleanup();
  return 0;
}
