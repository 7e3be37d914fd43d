// The application object: one per program. The framework's WinMain runs its
// InitInstance and then its ExitInstance.
#pragma once

#include <windows.h>

class CWnd;

class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Start-up; returning FALSE ends the program without a message loop of its own.
  virtual BOOL InitInstance() { return TRUE; }
  // The message loop, for applications whose InitInstance returned TRUE.
  virtual int Run();
  // Clean-up; its result is the program's exit code.
  virtual int ExitInstance() { return m_nExitCode; }

  HINSTANCE m_hInstance = nullptr;
  CWnd* m_pMainWnd = nullptr;
  // The program's title: its executable's base name. Caption of AfxMessageBox.
  const char* m_pszAppName = "";

 protected:
  int m_nExitCode = 0;

 private:
  // Derives the title from the executable's path.
  void SetAppName();
  char m_szAppName[MAX_PATH] = {};
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// The module whose resources the windows are built from: the program itself.
HINSTANCE AfxGetResourceHandle();
// A message box of the application: owned by its main window (if any), captioned with
// the program's title.
int AfxMessageBox(const char* pszText, UINT nType = MB_OK);
