// The display state of the on-screen keys: the idle keyboard, the two meanings of the
// keypad, the release of a sent combination and the power keys at rest.
#include <vector>

#include "app/TapdeckDlg.h"
#include "keyboard/KeyTable.h"
#include "remote/RemoteKeyboard.h"
#include "resources/resource.h"

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kIdleFace = RGB(255, 250, 250);
const COLORREF kNumLockOnFace = RGB(255, 165, 0);
const COLORREF kStatusFace = RGB(248, 248, 255);
const COLORREF kPowerOffFace = RGB(240, 128, 128);
const COLORREF kRestartFace = RGB(245, 222, 179);

void ShowIdle(CKeyButton& key) {
  key.SetTextColor(kBlack);
  key.SetBackColor(kIdleFace);
  key.Invalidate();
}

}  // namespace

void CTapdeckDlg::ResetKeyDisplay() {
  m_stStatus.SetWindowText("");
  m_stStatus.SetTextColor(kBlack);
  m_stStatus.SetBackColor(kStatusFace);
  m_stStatus.Invalidate();

  // Each reset key takes its code, press and lock behaviour, and partner from its definition, then
  // the idle colours.
  for (int nId : keyboard::ResetKeyIds()) {
    const keyboard::KeyDef* pDef = keyboard::FindKey(nId);
    CKeyButton* pKey = GetKey(nId);
    pKey->SetMeaning(pDef->code, TRUE, keyboard::SendsOnPress(pDef->kind),
                     keyboard::IsLockKey(pDef->kind));
    if (pDef->partner != 0) pKey->m_pPartner = GetKey(pDef->partner);
    ShowIdle(*pKey);
  }
  // These run after the loop, so restart and power-off end with their own faces and no code.
  SetKeyInactive(GetKey(IDC_KEY_RESTART));
  SetKeyInactive(GetKey(IDC_KEY_POWER_OFF));
  ApplyNumLockState('0');
  // Nothing stays latched after a reset.
  m_arrPressedKeys.RemoveAll();
}

void CTapdeckDlg::ApplyNumLockState(char cState) {
  m_bNumLockOn = cState == '1';
  CKeyButton* pNumLock = GetKey(IDC_KEY_NUMLOCK);
  pNumLock->SetTextColor(kBlack);
  pNumLock->SetBackColor(m_bNumLockOn ? kNumLockOnFace : kIdleFace);
  pNumLock->Invalidate();

  for (const keyboard::NumpadKey& pad : keyboard::NumpadKeys()) {
    // With cState '1' each keypad key takes its on code and caption, otherwise its off ones.
    const keyboard::NumpadMode& mode = m_bNumLockOn ? pad.on : pad.off;
    CKeyButton* pKey = GetKey(pad.id);
    // A meaning without a code (5 with NumLock off) ignores presses.
    pKey->SetMeaning(mode.code, mode.code != 0, mode.code != 0, FALSE);
    ShowIdle(*pKey);
    pKey->SetWindowText(mode.caption);
    pKey->Invalidate();
  }
}

BOOL CTapdeckDlg::ReleaseLatchedKeys(char* pszKeyNames) {
  BOOL bLockKeyLast = FALSE;
  std::vector<int> codes;
  for (std::ptrdiff_t i = 0; i < m_arrPressedKeys.GetSize(); ++i) {
    CKeyButton* pKey = m_arrPressedKeys[i];
    // Only the last key's flag survives the loop, so the result tells whether the combination
    // ended with a lock key.
    bLockKeyLast = pKey->m_bLockKey;
    pKey->m_bLatched = FALSE;
    ShowIdle(*pKey);
    // The partner shares the latched look but is not named.
    if (pKey->m_pPartner != nullptr) {
      pKey->m_pPartner->m_bLatched = FALSE;
      ShowIdle(*pKey->m_pPartner);
    }
    // Codes follow latch order, so the names read as clicked ("Shift+A").
    codes.push_back(pKey->m_nVirtKey);
  }
  // Without a buffer or with no latched key, pszKeyNames is left as it was.
  if (pszKeyNames != nullptr && !codes.empty()) {
    BuildKeyNamesText(codes.data(), codes.size(), pszKeyNames, kKeyNamesSize);
  }
  m_arrPressedKeys.RemoveAll();
  return bLockKeyLast;
}

void CTapdeckDlg::SetKeyInactive(CKeyButton* pKey) {
  // With code 0 and the second argument FALSE, the key takes no presses until another meaning is
  // set.
  pKey->SetMeaning(0, FALSE, TRUE, FALSE);
  if (pKey == GetKey(IDC_KEY_POWER_OFF)) {
    pKey->SetTextColor(RGB(255, 255, 255));
    pKey->SetBackColor(kPowerOffFace);
  } else {
    pKey->SetTextColor(kBlack);
    pKey->SetBackColor(kRestartFace);
  }
  pKey->Invalidate();
}
