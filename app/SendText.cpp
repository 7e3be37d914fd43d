// Sending a text from the send-text window: the system-menu command that opens it, one
// run of the worker that types the whole text (the key states first, then one key press
// per character), the run's progress and its end, in the window and in the status line.
#include <windows.h>

#include <cstring>
#include <vector>

#include "app/TapdeckDlg.h"
#include "controls/ControlLook.h"
#include "keyboard/CharTable.h"
#include "remote/KeySequenceRun.h"
#include "remote/RequestRun.h"

void CTapdeckDlg::OnSendTextCommand() {
  if (m_worker.IsBusy()) return;
  if (!m_pLinkwire->IsConnected()) {
    ShowStatus(OutcomeTextOf(OutcomeText::kConnectFailed), true);
    return;
  }
  CSendTextDlg dlg(*this);
  m_pSendTextDlg = &dlg;
  dlg.DoModal();
  m_pSendTextDlg = nullptr;
}

bool CTapdeckDlg::StartSendingText(const std::string& strText) {
  if (m_worker.IsBusy()) return false;
  if (!m_pLinkwire->IsConnected()) {
    const char* pszText = OutcomeTextOf(OutcomeText::kConnectFailed);
    ShowStatus(pszText, true);
    m_pSendTextDlg->ShowOutcome(pszText, true, 0);
    return false;
  }
  m_bEndedByUser = false;
  ShowStatus("", false);
  // Keys latched for a key press are dropped: each character brings its own Shift.
  ReleaseLatchedKeys(nullptr);

  WorkerJob job;
  job.kind = WorkerJob::Kind::kKeySequence;
  std::memcpy(job.sequence.szPermitId, m_szPermitId, sizeof(m_szPermitId));
  job.sequence.szPermitId[sizeof(job.sequence.szPermitId) - 1] = '\0';
  // Made once the server's CapsLock is known, so that letters arrive as written.
  job.sequence.makeCombos = [strText](bool bCapsLockOn, std::vector<keyboard::KeyCombo>* pCombos) {
    return keyboard::TextToKeyCombos(strText.data(), strText.size(),
                                     keyboard::TextCoding::kShiftJis, bCapsLockOn, pCombos,
                                     nullptr);
  };
  if (!m_worker.Start(job)) return false;
  m_bSendingText = true;
  return true;
}

void CTapdeckDlg::CancelSendingText() {
  if (m_bSendingText) m_worker.Cancel();
}

LRESULT CTapdeckDlg::OnKeysDoneMessage(WPARAM wParam, LPARAM lParam) {
  if (m_bSendingText && m_pSendTextDlg != nullptr) {
    m_pSendTextDlg->ShowProgress(wParam, static_cast<std::size_t>(lParam));
  }
  return 0;
}

void CTapdeckDlg::OnTextSent(const KeySequenceOutcome& outcome) {
  m_bSendingText = false;
  // The opening requests end as when the window makes them: a failed connect,
  // authentication or key-state request is reported, and the connection left, as after
  // any request; the key states read are shown on their keys.
  if (!outcome.bKeyStatesRead) {
    OnRequestDone(&outcome.nCommand, &outcome.nResult, "", outcome.exchange);
    if (m_pSendTextDlg != nullptr) {
      m_pSendTextDlg->ShowOutcome(GetWindowTextString(m_stStatus).c_str(), true, 0);
    }
    return;
  }
  const char szStates[] = {outcome.bNumLockOn ? '1' : '0', outcome.bCapsLockOn ? '1' : '0', '\0'};
  const short nKeyState = kCommandKeyState;
  const int nAnswered = 0;
  OnRequestDone(&nKeyState, &nAnswered, szStates, ExchangeEnd::kReplied);

  // The key presses: how many characters arrived and why the run stopped. A connection
  // that was lost or garbled is closed, as after a key press that ended so.
  const OutcomeMeaning meaning = MeanKeySequenceEnd(outcome);
  if (meaning.bResetKeys) ResetKeyDisplay();
  if (meaning.bCloseConnection) CloseConnection();
  const std::string strText = CountedText(OutcomeTextOf(meaning.text), outcome.nDone,
                                          outcome.nTotal, CSendTextDlg::kCharacterUnit);
  ShowStatus(strText.c_str(), meaning.bFailure);
  if (m_pSendTextDlg != nullptr) {
    m_pSendTextDlg->ShowOutcome(strText.c_str(), meaning.bFailure, outcome.nDone);
  }
}
