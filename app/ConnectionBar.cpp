// The connection bar: the profile list, the connect/disconnect toggle and the edit
// button.
#include <windows.h>

#include <cstdio>

#include "app/TapdeckDlg.h"
#include "framework/String.h"
#include "resources/resource.h"
#include "settings/SettingsKeys.h"

namespace {

const char kCaption[] = "遠隔キーボードクライアント";

}  // namespace

void CTapdeckDlg::FillProfileList() {
  m_brBackground.CreateSolidBrush(kBackgroundColor);

  m_btnConnect.SetWindowText("切");
  m_btnConnect.SetTextColor(RGB(255, 255, 255));
  m_btnConnect.SetBackColor(RGB(211, 211, 211));
  m_btnConnect.Invalidate();
  m_btnEdit.SetTextColor(RGB(0, 0, 0));
  m_btnEdit.SetBackColor(RGB(255, 250, 250));
  m_btnEdit.Invalidate();

  // The key-state key has no code: its click runs a request of its own.
  CKeyButton* pKeyState = GetKey(IDC_KEY_STATE_REFRESH);
  pKeyState->SetMeaning(0, FALSE, TRUE, FALSE);
  pKeyState->SetTextColor(RGB(0, 0, 0));
  pKeyState->SetBackColor(RGB(230, 230, 250));
  pKeyState->Invalidate();

  ResetKeyDisplay();

  // Item n is profile n: the list stops at the first missing number.
  CString addItem;
  addItem.LoadString(IDS_ADD_PROFILE);
  m_cbProfile.AddString(addItem);
  char* pszSection = m_pCommFile->m_szProfileSection;
  for (int n = 1; n <= kMaxProfiles; ++n) {
    std::snprintf(pszSection, sizeof(m_pCommFile->m_szProfileSection), kProfileSectionFormat,
                  kProfileSectionPrefix, n);
    if (!m_pCommFile->HasSection(pszSection)) break;
    m_cbProfile.AddString(m_pCommFile->GetString(pszSection, kHostNameKey, kHostNameDefault));
  }
  m_cbProfile.SetCurSel(m_cbProfile.GetCount() - 1);
}

void CTapdeckDlg::OnConnectToggle() {
  ResetKeyDisplay();
  if (m_pLinkwire->IsConnected()) {
    if (!CloseConnection()) ShowStatus("接続先との通信切断に失敗しました。", true);
    return;
  }
  m_edFocus.SetFocus();
  m_btnConnect.EnableWindow(FALSE);
  m_cbProfile.EnableWindow(FALSE);
  m_btnEdit.EnableWindow(FALSE);
  // The worker enables the bar again when its first request ends.
  if (ConnectSelectedProfile()) return;
  ShowStatus("接続先との通信接続に失敗しました。", true);
  m_btnConnect.EnableWindow(TRUE);
  m_cbProfile.EnableWindow(TRUE);
  m_btnEdit.EnableWindow(TRUE);
  m_btnConnect.SetFocus();
}

void CTapdeckDlg::OnEditProfile() {
  // The add item (or no selection) stands for the next free profile number.
  const int nSelection = m_cbProfile.GetCurSel();
  const int nProfile = nSelection > 0 ? nSelection : m_cbProfile.GetCount();
  if (nProfile > kMaxProfiles) {
    MessageBox("通信属性を登録できません。", kCaption, MB_ICONERROR | MB_OK);
    return;
  }
  // The connection settings dialog that edits profile nProfile is yet to be built.
}
