/*
 * Implements the behaviour shared by the settings dialogs. Key presses pass through
 * PreTranslateMessage, where a derived dialog's OnEnterKey may take Enter before the base dialog
 * handling sees it. Confirming runs the derived CheckInput and then WriteAndSave around a snapshot
 * of the settings file. The static helpers serve the derived dialogs' focus chains and number
 * boxes.
 */
#include "dialogs/SettingsDlg.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/Colors.h"
#include "resources/AppCaption.h"

CSettingsDlg::CSettingsDlg(UINT nIDTemplate, CIniFile* pSettingsFile)
    : CDialogEx(nIDTemplate), m_pSettingsFile(pSettingsFile) {}

void CSettingsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDOK, m_btnOk);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CSettingsDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    // Escape neither cancels nor closes the dialog: it is dropped.
    if (pMsg->wParam == VK_ESCAPE) return TRUE;
    // Enter is swallowed only when the derived dialog moved the focus; otherwise it reaches
    // CDialog's handling, which presses a focused owner-draw button or the default button.
    if (pMsg->wParam == VK_RETURN && OnEnterKey(::GetFocus())) return TRUE;
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CSettingsDlg::OnOK() {
  if (!CheckInput()) return;
  // Taken before WriteAndSave touches any record, so that a failure partway through can return the
  // records to how they stood before confirming.
  const std::string strBefore = m_pSettingsFile->Snapshot();
  if (WriteAndSave()) {
    CDialogEx::OnOK();
    return;
  }
  m_pSettingsFile->Restore(strBefore);
  MessageBox("設定ファイルの保存に失敗しました。", kAppCaption, MB_ICONERROR);
}

void CSettingsDlg::SetUpLook(CCustomStatic* const* ppLabels, size_t nLabels) {
  SetBackgroundColor(colors::kSettingsFace);
  for (size_t i = 0; i < nLabels; ++i) {
    ppLabels[i]->SetTextColor(colors::kBlack);
    ppLabels[i]->SetBackColor(colors::kSettingsFace);
    ppLabels[i]->Invalidate();
  }
  m_btnOk.SetBackColor(colors::kConfirmButtonFace);
  m_btnOk.Invalidate();
  m_btnCancel.SetBackColor(colors::kPlainButtonFace);
  m_btnCancel.Invalidate();
}

BOOL CSettingsDlg::MoveFocusAlong(HWND hFocus, const FocusStep* pChain, size_t nSteps) {
  for (size_t i = 0; i < nSteps; ++i) {
    // Handles are compared, and the first matching step wins, so a control listed twice only ever
    // uses its first target.
    if (hFocus == pChain[i].from.m_hWnd) {
      pChain[i].to.SetFocus();
      return TRUE;
    }
  }
  return FALSE;
}

int CSettingsDlg::ReadNumber(const CWnd& box, const SettingRange& range) {
  char szText[4096] = {};
  // An empty box gives an empty string, which strtoll reads as 0 before the clamp.
  box.GetWindowText(szText, sizeof szText);
  // strtoll saturates far outside the range, which the clamp then takes in.
  return range.Clamp(std::strtoll(szText, nullptr, 10));
}

void CSettingsDlg::ShowNumber(CWnd& box, unsigned nValue) {
  char szText[16];
  // Sixteen bytes hold the ten digits of the largest 32-bit unsigned value plus the terminator.
  std::snprintf(szText, sizeof szText, "%u", nValue);
  box.SetWindowText(szText);
}
