// The request worker's window side: starting a request, acting on its outcome, the
// receive deadline, the disconnect and the worker's end with the window.
#include <windows.h>

#include <cstring>

#include "app/TapdeckDlg.h"
#include "controls/Colors.h"
#include "controls/ControlLook.h"
#include "remote/OutcomeMeaning.h"
#include "remote/ProfileConnection.h"
#include "remote/RequestRun.h"
#include "resources/resource.h"
#include "settings/SettingsKeys.h"

namespace {

// How long the teardown lets a worker finish once its connection is closed. Only a run
// still inside a connect (which has a time limit of its own) takes longer.
const unsigned kWorkerExitWaitMs = 2000;

}  // namespace

BOOL CTapdeckDlg::ConnectSelectedProfile() {
  const int nProfile = m_cbProfile.GetCurSel();
  if (nProfile <= 0 || m_worker.IsBusy()) return FALSE;
  try {
    std::memset(m_szPermitId, 0, sizeof(m_szPermitId));
    if (!ApplyProfile(*m_pCommFile, nProfile, *m_pLinkwire, m_szPermitId)) return FALSE;

    // Without an address of its own every server counts as this computer.
    const char* pszHost = m_pLinkwire->GetHostName();
    m_bServerIsLocal = m_dwLocalAddress == 0 ||
                       m_pLinkwire->ResolveAddress(pszHost) == m_dwLocalAddress ||
                       ::lstrcmpiA(pszHost, "localhost") == 0;

    SetKeyStateRequest();
    return StartWorker();
  } catch (...) {
    return FALSE;
  }
}

BOOL CTapdeckDlg::StartWorker() {
  if (m_worker.IsBusy()) return FALSE;
  m_bEndedByUser = false;
  WorkerJob job;
  job.kind = WorkerJob::Kind::kRequest;
  RequestJob& request = job.request;
  request.nCommand = m_nCommand;
  static_assert(sizeof(request.szRequest) == sizeof(m_szRequest) &&
                    sizeof(request.szPermitId) == sizeof(m_szPermitId),
                "the job holds the pending request whole");
  std::memcpy(request.szRequest, m_szRequest, sizeof(request.szRequest));
  request.szRequest[sizeof(request.szRequest) - 1] = '\0';
  std::memcpy(request.szPermitId, m_szPermitId, sizeof(request.szPermitId));
  request.szPermitId[sizeof(request.szPermitId) - 1] = '\0';
  return m_worker.Start(job);
}

LRESULT CTapdeckDlg::OnRequestDoneMessage(WPARAM, LPARAM) {
  // The run waits for no reply any more: a disarm that could not be posted must not leave
  // the deadline to close the connection later.
  KillTimer(kRecvDeadlineTimer);
  if (m_bSendingText) {
    KeySequenceOutcome sequence;
    if (m_worker.TakeSequenceOutcome(&sequence)) OnTextSent(sequence);
    return 0;
  }
  RequestOutcome outcome;
  short nCommand = kCommandNone;
  if (!m_worker.TakeOutcome(&outcome, &nCommand)) return 0;
  OnRequestDone(&nCommand, &outcome.nResult, outcome.szPayload, outcome.end);
  return 0;
}

LRESULT CTapdeckDlg::OnArmDeadline(WPARAM wParam, LPARAM) {
  SetTimer(kRecvDeadlineTimer, static_cast<UINT>(wParam));
  return 0;
}

LRESULT CTapdeckDlg::OnDisarmDeadline(WPARAM, LPARAM) {
  KillTimer(kRecvDeadlineTimer);
  return 0;
}

BOOL CTapdeckDlg::OnRequestDone(const short* pCommand, const int* pResult, const char* pPayload,
                                ExchangeEnd end) {
  try {
    char szKeyNames[kKeyNamesSize] = {};
    const BOOL bLockKeyLast = ReleaseLatchedKeys(szKeyNames);
    for (int nId : {IDC_KEY_RESTART, IDC_KEY_POWER_OFF}) {
      CKeyButton* pKey = GetKey(nId);
      if (pKey->m_bLatched) SetKeyInactive(pKey);
    }
    if (m_bServerIsLocal) Invalidate();
    if (m_bEndedByUser) {
      // The user ended the connection under the request: its outcome shows nothing, as
      // any disconnect. A connect that was still looking up its host may have made a
      // connection since, which goes too.
      m_worker.Finish();
      CloseConnection();
      return TRUE;
    }
    if (*pCommand != kCommandNone && GetWindowTextString(m_btnConnect) == kDisconnectedCaption &&
        m_pLinkwire->IsConnected()) {
      ShowConnectButton(true);
    }
    // From here on a new request may be started.
    m_worker.Finish();
    ApplyOutcome(MeanOutcome(*pCommand, *pResult, end, pPayload, bLockKeyLast != FALSE),
                 szKeyNames);
    return TRUE;
  } catch (...) {
    m_worker.Finish();
    return FALSE;
  }
}

void CTapdeckDlg::ApplyOutcome(const OutcomeMeaning& meaning, const char* pszKeyNames) {
  if (meaning.bResetKeys) ResetKeyDisplay();
  if (meaning.bCloseConnection) CloseConnection();
  if (meaning.bLockStates) {
    ApplyNumLockState(meaning.locks.bNumLockOn ? '1' : '0');
    m_bCapsLockOn = meaning.locks.bCapsLockOn;
    CKeyButton* pCapsLock = GetKey(IDC_KEY_CAPSLOCK);
    pCapsLock->SetTextColor(colors::kBlack);
    pCapsLock->SetBackColor(m_bCapsLockOn ? colors::kCapsLockOnFace : colors::kKeyFace);
    pCapsLock->Invalidate();
  }
  if (meaning.text != OutcomeText::kNone) {
    ShowStatus(meaning.text == OutcomeText::kKeyNames ? pszKeyNames : OutcomeTextOf(meaning.text),
               meaning.bFailure);
  }
  if (meaning.bEnableConnectionBar) EnableConnectionBar();
  if (meaning.bAskKeyState) {
    const char kNoBeep = 0;
    RequestKeyState(&kNoBeep);
  }
}

BOOL CTapdeckDlg::CloseConnection() {
  try {
    if (!m_pLinkwire->IsConnected()) return TRUE;
    if (::IsWindow(m_hWnd)) KillTimer(kRecvDeadlineTimer);
    if (!m_pLinkwire->Disconnect()) return FALSE;
    LogDisconnect(*m_pCommonFile, *m_pLinkwire);
    m_bServerIsLocal = false;
    m_nCommand = kCommandNone;
    std::memset(m_szRequest, 0, sizeof(m_szRequest));
    // The teardown comes here after the window's controls are gone.
    if (::IsWindow(m_btnConnect)) {
      EnableConnectionBar();
      ShowConnectButton(false);
    }
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

void CTapdeckDlg::EndWorker() {
  m_mailbox.Close();
  // Wakes a run that waits for a reply; it then ends without touching this object.
  CloseConnection();
  if (!m_worker.End(kWorkerExitWaitMs)) {
    // Still inside a connect: it would go on using the client and the settings while
    // the program's static objects are torn down. Nothing is left to save, so the
    // program ends here.
    ::TerminateProcess(::GetCurrentProcess(), 0);
  }
}
