#include "app/TapdeckApp.h"

#include <commctrl.h>

#include "app/TapdeckDlg.h"

CTapdeckApp::CTapdeckApp() : m_pCommonFile(nullptr), m_pCommFile(nullptr) {}

BOOL CTapdeckApp::InitInstance() {
  // The manifest asks for common controls 6, which then also draw the standard controls.
  INITCOMMONCONTROLSEX icc;
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&icc);

  if (!LoadCommonSettingsFile()) {
    AfxMessageBox("共通設定ファイルの読み込みに失敗しました。", MB_ICONERROR);
  } else if (!LoadCommSettingsFile()) {
    AfxMessageBox("通信設定ファイルの読み込みに失敗しました。", MB_ICONERROR);
  } else {
    CTapdeckDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
  }
  // No message loop of the application's own: the program ends here.
  return FALSE;
}

int CTapdeckApp::ExitInstance() {
  m_pCommonFile = nullptr;
  m_pCommFile = nullptr;
  return CWinApp::ExitInstance();
}

BOOL CTapdeckApp::LoadCommonSettingsFile() { return ::LoadCommonSettingsFile(m_pCommonFile); }

BOOL CTapdeckApp::LoadCommSettingsFile() { return ::LoadCommSettingsFile(m_pCommFile); }
