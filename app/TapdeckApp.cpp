#include "app/TapdeckApp.h"

#include <commctrl.h>

#include "app/TapdeckDlg.h"
#include "framework/AppServices.h"

namespace {
// Company key of the class library's profile functions; no setting is kept there.
const char kRegistryCompany[] = "Vorland Co.,Ltd.";
}  // namespace

CTapdeckApp::CTapdeckApp() : m_pCommonFile(nullptr), m_pCommFile(nullptr) {
  m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

BOOL CTapdeckApp::InitInstance() {
  INITCOMMONCONTROLSEX icc;
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&icc);

  CWinApp::InitInstance();
  AfxEnableControlContainer();
  CShellManager* pShellManager = new CShellManager;
  CMFCVisualManager::SetDefaultManager<CMFCVisualManagerWindows>();
  SetRegistryKey(kRegistryCompany);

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
  delete pShellManager;
  ControlBarCleanUp();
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
