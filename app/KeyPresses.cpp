// Clicks on the on-screen keys: latching the modifiers, sending a completed combination as
// one key-press request, and the key beep.
#include <windows.h>

#include <cstring>

#include "app/TapdeckDlg.h"
#include "controls/Colors.h"
#include "keyboard/KeyTable.h"
#include "remote/RequestRun.h"
#include "settings/SettingsKeys.h"

namespace {

void ShowLatched(CKeyButton* pKey, BOOL bLatched) {
  pKey->m_bLatched = bLatched;
  pKey->SetTextColor(colors::kBlack);
  pKey->SetBackColor(bLatched ? colors::kLatchedFace : colors::kKeyFace);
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
  if (m_worker.IsBusy()) return;
  UnlatchKey(pKey);
}

void CTapdeckDlg::KeyPress(CKeyButton* pKey, const short& nOption) {
  if (!m_pLinkwire->IsConnected()) return;
  if (m_worker.IsBusy()) return;
  const keyboard::PressStep step = m_arrPressedKeys.Press(
      {KeyId(pKey), pKey->m_nVirtKey, pKey->m_bEnabled != FALSE, pKey->m_bLatched != FALSE,
       pKey->m_bSendOnPress != FALSE, pKey->m_bLockKey != FALSE});
  if (!step.accepted) return;

  ShowStatus("", false);
  if (step.latch) ShowLatchedWithPartner(pKey, TRUE);
  BeepIfPermitted();
  if (!step.send) return;

  m_nCommand = kCommandKeyPress;
  std::memset(m_szRequest, 0, sizeof(m_szRequest));
  m_arrPressedKeys.FormatRequest(nOption, m_szRequest, sizeof(m_szRequest));
  StartWorker();
}

void CTapdeckDlg::UnlatchKey(CKeyButton* pKey) {
  ShowLatchedWithPartner(pKey, FALSE);
  m_arrPressedKeys.Remove(KeyId(pKey));
  if (!pKey->m_bSendOnPress) BeepIfPermitted();
}

void CTapdeckDlg::BeepIfPermitted() {
  const char* pszSection = kKeyboardPropSection;
  if (m_pCommonFile->GetInt(pszSection, kPermitBeepKey, &kPermitBeepDefault) == 0) return;
  const int nDuration = m_pCommonFile->GetInt(pszSection, kBeepDurationKey, &kBeepDurationDefault);
  const int nFrequency = m_pCommonFile->GetInt(pszSection, kBeepFreqKey, &kBeepFreqDefault);
  // A negative duration would be taken as weeks, with the window's thread held in Beep.
  if (nDuration <= 0) return;
  SoundBeep(nFrequency, nDuration);
}

void CTapdeckDlg::SoundBeep(int nFrequency, int nDuration) {
  ::Beep(static_cast<DWORD>(nFrequency), static_cast<DWORD>(nDuration));
}
