// The connection bar: the profile list, the connect/disconnect toggle, the edit button and
// the status line.
#include <windows.h>

#include "app/TapdeckDlg.h"
#include "controls/Colors.h"
#include "dialogs/CommSetupDlg.h"
#include "framework/String.h"
#include "resources/AppCaption.h"
#include "resources/resource.h"
#include "settings/SettingsKeys.h"

void CTapdeckDlg::FillProfileList() {
  SetBackgroundColor(colors::kBackground);

  ShowConnectButton(false);
  m_btnEdit.SetTextColor(colors::kBlack);
  m_btnEdit.SetBackColor(colors::kKeyFace);
  m_btnEdit.Invalidate();

  // The key-state key has no code: its click runs a request of its own.
  CKeyButton* pKeyState = GetKey(IDC_KEY_STATE_REFRESH);
  pKeyState->SetMeaning(0, FALSE, TRUE, FALSE);
  pKeyState->SetTextColor(colors::kBlack);
  pKeyState->SetBackColor(colors::kKeyStateKeyFace);
  pKeyState->Invalidate();

  ResetKeyDisplay();

  // Item n is profile n: the list stops at the first missing number.
  CString addItem;
  addItem.LoadString(IDS_ADD_PROFILE);
  m_cbProfile.AddString(addItem);
  char* pszSection = m_pCommFile->m_szProfileSection;
  for (int n = 1; n <= kMaxProfiles; ++n) {
    FormatProfileSection(n, pszSection, sizeof(m_pCommFile->m_szProfileSection));
    if (!m_pCommFile->HasSection(pszSection)) break;
    m_cbProfile.AddString(m_pCommFile->GetString(pszSection, kHostNameKey, kHostNameDefault));
  }
  m_cbProfile.SetCurSel(m_cbProfile.GetCount() - 1);
}

void CTapdeckDlg::OnConnectToggle() {
  ResetKeyDisplay();
  // While connected, and while a connection is being made, the button disconnects: a
  // request waiting for its reply ends at once.
  if (m_pLinkwire->IsConnected() || m_worker.IsBusy()) {
    if (!CloseConnection()) {
      ShowStatus(OutcomeTextOf(OutcomeText::kDisconnectFailed), true);
      return;
    }
    m_bEndedByUser = m_worker.IsBusy();
    // A connect still looking up its host had no connection to close.
    EnableConnectionBar();
    return;
  }
  m_edFocus.SetFocus();
  // The connect button stays usable, to give the attempt up; the outcome of the first
  // request enables the rest of the bar again when it fails.
  m_cbProfile.EnableWindow(FALSE);
  m_btnEdit.EnableWindow(FALSE);
  if (ConnectSelectedProfile()) return;
  ShowStatus(OutcomeTextOf(OutcomeText::kConnectFailed), true);
  EnableConnectionBar();
  m_btnConnect.SetFocus();
}

void CTapdeckDlg::OnEditProfile() {
  // The add item (or no selection) stands for the next free profile number.
  const int nSelection = m_cbProfile.GetCurSel();
  const int nProfile = nSelection > 0 ? nSelection : m_cbProfile.GetCount();
  if (nProfile > kMaxProfiles) {
    MessageBox("通信属性を登録できません。", kAppCaption, MB_ICONERROR | MB_OK);
    return;
  }
  CCommSetupDlg dlg;
  dlg.m_nProfileNo = nProfile;
  if (dlg.DoModal() != IDOK) return;
  // The saved profile's host name: a new profile's at the end, an edited one's in place.
  char* pszSection = m_pCommFile->m_szProfileSection;
  FormatProfileSection(nProfile, pszSection, sizeof(m_pCommFile->m_szProfileSection));
  const char* pszHostName = m_pCommFile->GetString(pszSection, kHostNameKey, kHostNameDefault);
  if (nProfile > m_cbProfile.GetCount() - 1) {
    m_cbProfile.AddString(pszHostName);
  } else {
    m_cbProfile.DeleteString(nProfile);
    m_cbProfile.InsertString(nProfile, pszHostName);
  }
  m_cbProfile.SetCurSel(nProfile);
}

void CTapdeckDlg::EnableConnectionBar() {
  m_btnConnect.EnableWindow(TRUE);
  m_cbProfile.EnableWindow(TRUE);
  m_btnEdit.EnableWindow(TRUE);
}

void CTapdeckDlg::ShowConnectButton(bool bConnected) {
  m_btnConnect.SetWindowText(bConnected ? kConnectedCaption : kDisconnectedCaption);
  m_btnConnect.SetTextColor(bConnected ? colors::kBlack : colors::kWhite);
  m_btnConnect.SetBackColor(bConnected ? colors::kConnectedFace : colors::kDisconnectedFace);
  m_btnConnect.Invalidate();
}

void CTapdeckDlg::ShowStatus(const char* pszText, bool bFailure) {
  m_stStatus.SetTextColor(bFailure ? colors::kFailureText : colors::kBlack);
  m_stStatus.SetWindowText(pszText);
  m_stStatus.Invalidate();
}
