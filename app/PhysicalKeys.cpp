// The main window's keyboard filter: it carries out what its keyboard::PhysicalKeyFilter
// decides for each key message, before the dialog sees the message. Every modal window
// (dialog, message box) reads its keys in its own loop, so a key pressed there and
// released over this window comes here as a release alone.
#include "keyboard/PhysicalKeys.h"
#include "app/TapdeckDlg.h"
#include "settings/SettingsKeys.h"

namespace {

bool ToKeyMessage(UINT message, keyboard::KeyMessage* pMessage) {
  switch (message) {
    case WM_KEYDOWN:
      *pMessage = keyboard::KeyMessage::kKeyDown;
      return true;
    case WM_KEYUP:
      *pMessage = keyboard::KeyMessage::kKeyUp;
      return true;
    case WM_SYSKEYDOWN:
      *pMessage = keyboard::KeyMessage::kSysKeyDown;
      return true;
    case WM_SYSKEYUP:
      *pMessage = keyboard::KeyMessage::kSysKeyUp;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool CTapdeckDlg::IsPhysicalKeyboardPermitted() {
  const int nPermit =
      m_pCommonFile->GetInt(kKeyboardPropSection, kPermitPhysicalKey, &kPermitPhysicalDefault);
  return nPermit != 0;
}

BOOL CTapdeckDlg::PreTranslateMessage(MSG* pMsg) {
  keyboard::KeyMessage message;
  if (!ToKeyMessage(pMsg->message, &message)) return CDialogEx::PreTranslateMessage(pMsg);
  const bool bOwnWindow = pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd);
  const keyboard::PhysicalDecision decision =
      m_keyFilter.Decide(message, static_cast<int>(pMsg->wParam), bOwnWindow,
                         m_pLinkwire->IsConnected() != 0, m_bServerIsLocal);
  const short nOption = 0;
  const char cNoBeep = 0;
  switch (decision.act) {
    case keyboard::PhysicalAct::kNone:
      break;
    case keyboard::PhysicalAct::kEnter:
      OnEnterKey();
      break;
    case keyboard::PhysicalAct::kClick:
      if (IsPhysicalKeyboardPermitted()) OnKeyClicked(static_cast<UINT>(decision.key_id));
      break;
    case keyboard::PhysicalAct::kPress:
      if (IsPhysicalKeyboardPermitted()) KeyPress(GetKey(decision.key_id), nOption);
      break;
    case keyboard::PhysicalAct::kRefreshKeyState:
      if (IsPhysicalKeyboardPermitted()) RequestKeyState(&cNoBeep);
      break;
  }
  if (decision.consume) return TRUE;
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
  } else {
    return;
  }
  // The bar had this Enter: its release must not type one on a connection it just opened.
  m_keyFilter.ForgetPress(VK_RETURN);
}

LRESULT CTapdeckDlg::OnActivate(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == WA_INACTIVE) m_keyFilter.ForgetPresses();
  return DefWindowProc(WM_ACTIVATE, wParam, lParam);
}

LRESULT CTapdeckDlg::OnEnable(WPARAM wParam, LPARAM lParam) {
  if (!wParam) m_keyFilter.ForgetPresses();
  return DefWindowProc(WM_ENABLE, wParam, lParam);
}
