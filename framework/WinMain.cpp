// The entry point of a program built on CWinApp: its one global application object
// does the work.
#include "framework/WinApp.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr) return -1;
  pApp->m_hInstance = hInstance;
  if (!pApp->InitInstance()) return pApp->ExitInstance();
  return pApp->Run();
}
