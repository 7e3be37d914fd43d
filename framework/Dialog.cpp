#include "framework/Dialog.h"

#include <algorithm>

#include "framework/WinApp.h"

namespace {

bool IsOwnerDrawButton(HWND hWnd) {
  char szClass[16] = {};
  ::GetClassNameA(hWnd, szClass, sizeof szClass);
  return ::lstrcmpiA(szClass, "Button") == 0 &&
         (::GetWindowLongA(hWnd, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
}

}  // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd == nullptr) rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParent)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParent) {}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  // From here on the dialog's messages go through the object's WindowProc, which ends
  // in the system's dialog handling for what the object leaves alone.
  CDialog* pDlg = reinterpret_cast<CDialog*>(lParam);
  pDlg->SubclassWindow(hWnd);
  return pDlg->OnInitDialog();
}

void CDialog::CenterOver(HWND hWnd, HWND hOwner) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoA(
      ::MonitorFromWindow(hOwner != nullptr ? hOwner : hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& rcArea = monitor.rcWork;
  RECT rcCenter = rcArea;
  if (hOwner != nullptr) ::GetWindowRect(hOwner, &rcCenter);
  RECT rcDlg;
  ::GetWindowRect(hWnd, &rcDlg);
  const LONG nWidth = rcDlg.right - rcDlg.left;
  const LONG nHeight = rcDlg.bottom - rcDlg.top;
  LONG x = (rcCenter.left + rcCenter.right - nWidth) / 2;
  LONG y = (rcCenter.top + rcCenter.bottom - nHeight) / 2;
  // Whole on the screen where it fits, its top-left corner on it where it does not.
  x = std::max(rcArea.left, std::min(x, rcArea.right - nWidth));
  y = std::max(rcArea.top, std::min(y, rcArea.bottom - nHeight));
  ::SetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CDialog::OwnerWindow() const {
  if (m_pParentWnd != nullptr) return m_pParentWnd->m_hWnd;
  CWinApp* pApp = AfxGetApp();
  CWnd* pMain = pApp != nullptr ? pApp->m_pMainWnd : nullptr;
  return pMain != nullptr && pMain != this ? pMain->m_hWnd : nullptr;
}

INT_PTR CDialog::DoModal() {
  HWND hOwner = OwnerWindow();
  m_bEndModal = false;
  m_nModalResult = -1;
  HWND hWnd = ::CreateDialogParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), hOwner,
                                   &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  if (hWnd == nullptr) return -1;

  if (!::IsWindowVisible(hWnd)) CenterOver(hWnd, hOwner);
  if (hOwner != nullptr) ::EnableWindow(hOwner, FALSE);
  if (!m_bEndModal) ::ShowWindow(hWnd, SW_SHOWNORMAL);

  MSG msg;
  while (!m_bEndModal) {
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT belongs to the outer loop, if any; the dialog ends with it.
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }

  // The owner is enabled before the dialog goes, so that it gets the activation back.
  if (hOwner != nullptr) ::EnableWindow(hOwner, TRUE);
  ::DestroyWindow(hWnd);
  return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bEndModal = true;
  // Wakes the modal loop if this was called from outside a message of the dialog.
  if (m_hWnd != nullptr) ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  // An owner-draw button is no push button to the dialog keys, which take Enter on it for
  // the default button wherever the focus is: Enter on one presses that button.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN &&
      ::GetParent(pMsg->hwnd) == m_hWnd && IsOwnerDrawButton(pMsg->hwnd)) {
    ::SendMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(pMsg->hwnd), BN_CLICKED),
                   reinterpret_cast<LPARAM>(pMsg->hwnd));
    return TRUE;
  }
  return ::IsDialogMessageA(m_hWnd, pMsg);
}

BOOL CDialog::OnInitDialog() {
  CDataExchange dx(this);
  DoDataExchange(&dx);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
ON_MESSAGE(WM_CTLCOLORDLG, OnCtlColorDlg)
END_MESSAGE_MAP()

void CDialogEx::SetBackgroundColor(COLORREF color) {
  m_brBackground.CreateSolidBrush(color);
  if (m_hWnd != nullptr) Invalidate();
}

LRESULT CDialogEx::OnCtlColorDlg(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefWindowProc(WM_CTLCOLORDLG, wParam, lParam);
  if (m_brBackground.GetSafeHandle() == nullptr) return result;
  return reinterpret_cast<LRESULT>(m_brBackground.GetSafeHandle());
}
