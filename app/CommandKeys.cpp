// The requests of the three command keys: the lock-key states, and a restart or shutdown
// of the remote computer after the user has confirmed it.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/TapdeckDlg.h"
#include "controls/Colors.h"
#include "remote/RequestRun.h"
#include "resources/AppCaption.h"
#include "resources/resource.h"

// Does nothing without a connection or while the worker is busy. The beep depends on the
// pointed-to char: the refresh key passes 1, while a physical key and ApplyOutcome pass 0, so they
// stay silent.
void CTapdeckDlg::RequestKeyState(const char* pBeep) {
  if (!m_pLinkwire->IsConnected() || m_worker.IsBusy()) return;
  if (pBeep != nullptr && *pBeep != 0) BeepIfPermitted();
  SetKeyStateRequest();
  StartWorker();
}

// The whole buffer is cleared before the payload is written, so no bytes of a longer earlier
// request remain. ConnectSelectedProfile also uses this as the first request of a new connection.
void CTapdeckDlg::SetKeyStateRequest() {
  m_nCommand = kCommandKeyState;
  std::memset(m_szRequest, 0, sizeof(m_szRequest));
  BuildKeyStatePayload(m_szRequest);
}

void CTapdeckDlg::RequestPower(CKeyButton* pKey, const short* pKind) {
  if (!m_pLinkwire->IsConnected() || m_worker.IsBusy()) return;
  ShowStatus("", false);
  // Modifiers latched for a key press are dropped.
  ReleaseLatchedKeys(nullptr);
  // The key shows latched before the question is asked. A refusal or an unknown kind puts it back
  // to inactive at once. After a run, OnRequestDone returns any still-latched power key to rest.
  pKey->m_bLatched = TRUE;
  pKey->SetTextColor(colors::kBlack);
  pKey->SetBackColor(colors::kLatchedFace);
  pKey->Invalidate();
  BeepIfPermitted();

  const char* pszQuestion = *pKind == kPowerShutDown ? "接続先をシャットダウンしますか？"
                            : *pKind == kPowerRestart ? "接続先を再起動しますか？"
                                                      : nullptr;
  if (pszQuestion == nullptr ||
      MessageBox(pszQuestion, kAppCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    SetKeyInactive(pKey);
    return;
  }
  m_nCommand = kCommandPower;
  std::memset(m_szRequest, 0, sizeof(m_szRequest));
  // The request text is the power kind as a decimal number.
  std::snprintf(m_szRequest, sizeof(m_szRequest), "%d", *pKind);
  StartWorker();
}

void CTapdeckDlg::OnKeyStateRefreshClicked() {
  const char kBeep = 1;
  RequestKeyState(&kBeep);
}

void CTapdeckDlg::OnRestartClicked() {
  const short nKind = kPowerRestart;
  RequestPower(GetKey(IDC_KEY_RESTART), &nKind);
}

void CTapdeckDlg::OnPowerOffClicked() {
  const short nKind = kPowerShutDown;
  RequestPower(GetKey(IDC_KEY_POWER_OFF), &nKind);
}
