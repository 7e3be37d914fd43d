// Clicks on the on-screen keys: latching the modifiers and sending a completed combination
// as one key-press request.
#include <cstdio>
#include <cstring>

#include "app/TapdeckDlg.h"
#include "keyboard/KeyTable.h"

namespace {

const short kKeyPressCommand = 4;
const int kWinKeyCode = 0x5B;  // VK_LWIN

const COLORREF kKeyText = RGB(0, 0, 0);
const COLORREF kLatchedFace = RGB(255, 255, 0);
const COLORREF kReleasedFace = RGB(255, 250, 250);

void ShowLatched(CKeyButton* pKey, BOOL bLatched) {
  pKey->m_bLatched = bLatched;
  pKey->SetTextColor(kKeyText);
  pKey->SetBackColor(bLatched ? kLatchedFace : kReleasedFace);
}

// The key and its twin, which shares its latched look.
void ShowLatchedWithPartner(CKeyButton* pKey, BOOL bLatched) {
  ShowLatched(pKey, bLatched);
  if (pKey->m_pPartner != nullptr) ShowLatched(pKey->m_pPartner, bLatched);
}

}  // namespace

void CTapdeckDlg::OnKeyClicked(UINT nID) {
  const keyboard::KeyDef* pDef = keyboard::FindKey(static_cast<int>(nID));
  // The spacers are not keys; the command keys have handlers of their own.
  if (pDef == nullptr || pDef->kind == keyboard::KeyKind::kCommand) return;
  if (pDef->kind == keyboard::KeyKind::kModifier) {
    ToggleModifier(GetKey(keyboard::ActingKeyId(pDef->id)));
    return;
  }
  const short nOption = 0;
  KeyPress(GetKey(pDef->id), nOption);
}

// Shift, Ctrl and Alt: a second click releases the latch instead of pressing again.
void CTapdeckDlg::ToggleModifier(CKeyButton* pKey) {
  if (!pKey->m_bLatched) {
    const short nOption = 0;
    KeyPress(pKey, nOption);
    return;
  }
  // While a request is in progress its keys stay as they were sent, so that the reply
  // names exactly the combination the server received.
  if (m_hThread != nullptr) return;
  UnlatchKey(pKey);
}

void CTapdeckDlg::KeyPress(CKeyButton* pKey, const short& nOption) {
  if (!m_pLinkwire->IsConnected()) return;
  if (m_hThread != nullptr) return;
  if (!pKey->m_bEnabled) return;
  // A second click on the latched Windows key sends what is latched.
  const bool bRepeatedWinKey = pKey->m_bLatched != FALSE;
  if (bRepeatedWinKey && pKey->m_nVirtKey != kWinKeyCode) return;

  m_stStatus.SetWindowText("");
  m_stStatus.SetTextColor(kKeyText);
  m_stStatus.Invalidate();

  if (!bRepeatedWinKey) {
    ShowLatchedWithPartner(pKey, TRUE);
    m_arrPressedKeys.Add(pKey);
  }
  BeepIfPermitted();

  const bool bSend = bRepeatedWinKey || pKey->m_bSendOnPress ||
                     (pKey->m_nVirtKey == kWinKeyCode && m_arrPressedKeys.GetSize() > 1);
  if (!bSend) return;

  m_nCommand = kKeyPressCommand;
  std::memset(m_szRequest, 0, sizeof(m_szRequest));
  // A key is latched at most once, so the codes of all keys and the tail fit.
  size_t nLength = 0;
  for (std::ptrdiff_t i = 0; i < m_arrPressedKeys.GetSize(); ++i) {
    nLength += static_cast<size_t>(snprintf(m_szRequest + nLength, sizeof(m_szRequest) - nLength,
                                            "%02X", m_arrPressedKeys[i]->m_nVirtKey));
  }
  snprintf(m_szRequest + nLength, sizeof(m_szRequest) - nLength, "%c%d%c%d", ',', 0, ',', nOption);
  StartWorker();
}

void CTapdeckDlg::UnlatchKey(CKeyButton* pKey) {
  ShowLatchedWithPartner(pKey, FALSE);
  for (std::ptrdiff_t i = 0; i < m_arrPressedKeys.GetSize(); ++i) {
    if (m_arrPressedKeys[i]->m_hWnd == pKey->m_hWnd) {
      m_arrPressedKeys.RemoveAt(i);
      break;
    }
  }
  if (!pKey->m_bSendOnPress) BeepIfPermitted();
}
