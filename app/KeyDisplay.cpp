// The display state of the on-screen keys: the idle keyboard, the two meanings of the
// keypad, the release of a sent combination and the power keys at rest.
#include "app/TapdeckDlg.h"
#include "controls/Colors.h"
#include "keyboard/KeyTable.h"
#include "resources/resource.h"

namespace {

// Sets only the colours; the latch flag and the key's meaning are left as they are.
void ShowIdle(CKeyButton& key) {
  key.SetTextColor(colors::kBlack);
  key.SetBackColor(colors::kKeyFace);
  key.Invalidate();
}

}  // namespace

// Clears the status line, gives each key in ResetKeyIds its table meaning, puts both power keys at
// rest, shows NumLock off and empties the pressed-key list.
void CTapdeckDlg::ResetKeyDisplay() {
  m_stStatus.SetWindowText("");
  m_stStatus.SetTextColor(colors::kBlack);
  m_stStatus.SetBackColor(colors::kStatusFace);
  m_stStatus.Invalidate();

  for (int nId : keyboard::ResetKeyIds()) {
    const keyboard::KeyDef* pDef = keyboard::FindKey(nId);
    CKeyButton* pKey = GetKey(nId);
    pKey->SetMeaning(pDef->code, TRUE, keyboard::SendsOnPress(pDef->kind),
                     keyboard::IsLockKey(pDef->kind));
    // A key without a partner in the table keeps whatever partner it already had.
    if (pDef->partner != 0) pKey->m_pPartner = GetKey(pDef->partner);
    ShowIdle(*pKey);
  }
  SetKeyInactive(GetKey(IDC_KEY_RESTART));
  SetKeyInactive(GetKey(IDC_KEY_POWER_OFF));
  ApplyNumLockState('0');
  m_arrPressedKeys.Clear();
}

void CTapdeckDlg::ApplyNumLockState(char cState) {
  // Any char other than '1' counts as off, including the '0' that ResetKeyDisplay passes.
  m_bNumLockOn = cState == '1';
  CKeyButton* pNumLock = GetKey(IDC_KEY_NUMLOCK);
  pNumLock->SetTextColor(colors::kBlack);
  pNumLock->SetBackColor(m_bNumLockOn ? colors::kNumLockOnFace : colors::kKeyFace);
  pNumLock->Invalidate();

  for (const keyboard::NumpadKey& pad : keyboard::NumpadKeys()) {
    const keyboard::NumpadMode& mode = m_bNumLockOn ? pad.on : pad.off;
    CKeyButton* pKey = GetKey(pad.id);
    // A meaning without a code (5 with NumLock off) ignores presses.
    pKey->SetMeaning(mode.code, mode.code != 0, mode.code != 0, FALSE);
    ShowIdle(*pKey);
    // The caption is set after ShowIdle, so the key shows the NumLock meaning it now has.
    pKey->SetWindowText(mode.caption);
    pKey->Invalidate();
  }
}

// The names are formatted and the lock-key flag is read before Clear, because both come from the
// pressed-key list. A null buffer skips the names.
BOOL CTapdeckDlg::ReleaseLatchedKeys(char* pszKeyNames) {
  for (std::size_t i = 0; i < m_arrPressedKeys.Size(); ++i) {
    CKeyButton* pKey = GetKey(m_arrPressedKeys.IdAt(i));
    pKey->m_bLatched = FALSE;
    ShowIdle(*pKey);
    // The partner shares the latched look but is not named.
    if (pKey->m_pPartner != nullptr) {
      pKey->m_pPartner->m_bLatched = FALSE;
      ShowIdle(*pKey->m_pPartner);
    }
  }
  if (pszKeyNames != nullptr) m_arrPressedKeys.FormatNames(pszKeyNames, kKeyNamesSize);
  const BOOL bLockKeyLast = m_arrPressedKeys.LastIsLockKey();
  m_arrPressedKeys.Clear();
  return bLockKeyLast;
}

void CTapdeckDlg::SetKeyInactive(CKeyButton* pKey) {
  pKey->SetMeaning(0, FALSE, TRUE, FALSE);
  // Only the power-off key gets white text on its own face; every other key passed here gets the
  // restart face.
  if (pKey == GetKey(IDC_KEY_POWER_OFF)) {
    pKey->SetTextColor(colors::kWhite);
    pKey->SetBackColor(colors::kPowerOffFace);
  } else {
    pKey->SetTextColor(colors::kBlack);
    pKey->SetBackColor(colors::kRestartFace);
  }
  pKey->Invalidate();
}
