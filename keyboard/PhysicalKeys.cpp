// The main window's keyboard filter: the physical keyboard never operates the dialog in
// the usual way (Enter and Escape do not end it, Space clicks no button, Alt opens no
// menu), and when permitted each released key clicks its on-screen key.
#include "app/TapdeckDlg.h"
#include "keyboard/KeyTable.h"
#include "resources/resource.h"
#include "settings/SettingsKeys.h"

bool CTapdeckDlg::IsPhysicalKeyboardPermitted() {
  const int nPermit =
      m_pCommonFile->GetInt(kKeyboardPropSection, kPermitPhysicalKey, &kPermitPhysicalDefault);
  return nPermit != 0;
}

BOOL CTapdeckDlg::PreTranslateMessage(MSG* pMsg) {
  const int nKey = static_cast<int>(pMsg->wParam);
  switch (pMsg->message) {
    case WM_KEYDOWN:
      if (nKey == VK_TAB) {
        // While connected the focus stays on the hidden edit box.
        if (m_pLinkwire->IsConnected()) return TRUE;
        break;
      }
      if (nKey == VK_RETURN) {
        OnEnterKey();
        return TRUE;
      }
      // The key acts on its release; key repeat sends nothing.
      if (keyboard::IsConsumedOnKeyDown(nKey)) return TRUE;
      break;
    case WM_KEYUP:
      if (const keyboard::PhysicalKey* pPhysical = keyboard::FindPhysicalKey(nKey)) {
        if (OnPhysicalKeyUp(*pPhysical)) return TRUE;
      }
      break;
    case WM_SYSKEYDOWN:
      if (nKey == VK_MENU) return TRUE;
      break;
    case WM_SYSKEYUP:
      if (nKey == VK_MENU) {
        if (IsPhysicalKeyboardPermitted()) OnKeyClicked(IDC_KEY_ALT);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

// Enter works the connection bar: it connects from the connect button, moves from the
// profile list to that button and opens the profile from the edit button.
void CTapdeckDlg::OnEnterKey() {
  const HWND hFocus = ::GetFocus();
  if (hFocus == m_btnConnect.m_hWnd) {
    OnConnectToggle();
  } else if (hFocus == m_cbProfile.m_hWnd) {
    m_btnConnect.SetFocus();
  } else if (hFocus == m_btnEdit.m_hWnd) {
    OnEditProfile();
  }
}

// The release of a key of the map; true when the message is consumed.
bool CTapdeckDlg::OnPhysicalKeyUp(const keyboard::PhysicalKey& physical) {
  const bool bPermitted = IsPhysicalKeyboardPermitted();
  switch (physical.action) {
    case keyboard::PhysicalAction::kLockKey:
      // A server on this computer shares the lock keys with it: its states are only
      // shown again, never sent back to it.
      if (bPermitted) {
        if (m_bServerIsLocal) {
          const char cNoBeep = 0;
          RequestKeyState(&cNoBeep);
        } else {
          const short nOption = 0;
          KeyPress(GetKey(physical.key_id), nOption);
        }
      }
      return false;
    case keyboard::PhysicalAction::kShift:
    case keyboard::PhysicalAction::kCtrl:
      if (bPermitted) OnKeyClicked(static_cast<UINT>(physical.key_id));
      return true;
    case keyboard::PhysicalAction::kPressKey:
      if (bPermitted) {
        const short nOption = 0;
        KeyPress(GetKey(physical.key_id), nOption);
      }
      return true;
  }
  return true;
}
