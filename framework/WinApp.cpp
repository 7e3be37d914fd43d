/*
 * Keeps the one application object in a file-local pointer that its constructor sets and its
 * destructor clears, so AfxGetApp and the helpers built on it find the object WinMain drives. The
 * constructor also takes the title from the executable's path.
 */
#include "framework/WinApp.h"

#include "framework/Wnd.h"

namespace {
CWinApp* g_pApp = nullptr;
}

CWinApp::CWinApp() {
  g_pApp = this;
  SetAppName();
}

void CWinApp::SetAppName() {
  char szPath[MAX_PATH] = {};
  DWORD nLength = ::GetModuleFileNameA(nullptr, szPath, MAX_PATH);
  // A result of MAX_PATH means the path was cut, so the title stays empty.
  if (nLength == 0 || nLength >= MAX_PATH) return;
  // The base name: after the last separator (a double-byte character's trail byte may
  // look like one), up to the last dot.
  const char* pName = szPath;
  for (const char* p = szPath; *p != '\0'; p = ::CharNextA(p)) {
    if (*p == '\\' || *p == '/') pName = p + 1;
  }
  lstrcpynA(m_szAppName, pName, MAX_PATH);
  char* pDot = nullptr;
  for (char* p = m_szAppName; *p != '\0'; p = ::CharNextA(p)) {
    if (*p == '.') pDot = p;
  }
  // Only the last dot ends the name ("tool.v2.exe" gives "tool.v2"). A dot at the very start is
  // kept, so this step never empties the title.
  if (pDot != nullptr && pDot != m_szAppName) *pDot = '\0';
  m_pszAppName = m_szAppName;
}

CWinApp::~CWinApp() {
  if (g_pApp == this) g_pApp = nullptr;
}

int CWinApp::Run() {
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  // WM_QUIT ends the loop, and its wParam is the code passed to PostQuitMessage. ExitInstance
  // returns it unless overridden.
  m_nExitCode = static_cast<int>(msg.wParam);
  return ExitInstance();
}

CWinApp* AfxGetApp() { return g_pApp; }

HINSTANCE AfxGetInstanceHandle() {
  // The module handle is used when there is no application object, or when WinMain has not stored
  // its instance yet.
  return g_pApp != nullptr && g_pApp->m_hInstance != nullptr ? g_pApp->m_hInstance
                                                             : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

int AfxMessageBox(const char* pszText, UINT nType) {
  CWinApp* pApp = AfxGetApp();
  HWND hOwner = nullptr;
  const char* pszCaption = "";
  if (pApp != nullptr) {
    if (pApp->m_pMainWnd != nullptr) hOwner = pApp->m_pMainWnd->GetSafeHwnd();
    pszCaption = pApp->m_pszAppName;
  }
  return ::MessageBoxA(hOwner, pszText, pszCaption, nType);
}
