// The request worker of the main window: starting it, the window's side of its run, its
// outcome, and the disconnect.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "app/TapdeckDlg.h"
#include "controls/ControlLook.h"
#include "remote/RequestRun.h"
#include "remote/WireProtocol.h"
#include "resources/resource.h"
#include "settings/SettingsKeys.h"

namespace {

const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kConnectedFace = RGB(144, 238, 144);
const COLORREF kDisconnectedFace = RGB(211, 211, 211);
const COLORREF kCapsLockOnFace = RGB(224, 255, 255);
const COLORREF kCapsLockOffFace = RGB(255, 250, 250);

const char kOnCaption[] = "入";
const char kOffCaption[] = "切";

// How long the teardown lets a worker finish once its connection is closed. Only a
// worker still inside a connect (which has a time limit of its own) takes longer.
const DWORD kWorkerExitWaitMs = 2000;

}  // namespace

// The way from a worker to the window. It outlives both: a worker may still post while
// the window goes, and then learns from the result that nobody will read its outcome.
class CWorkerMailbox {
 public:
  explicit CWorkerMailbox(HWND hWnd) : m_hWnd(hWnd) {}

  // False once the mailbox is closed or when the post fails.
  bool Post(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_bClosed && ::PostMessageA(m_hWnd, message, wParam, lParam);
  }

  // After this no post reaches the window, so what is in its queue now is all there is.
  void Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bClosed = true;
  }

 private:
  std::mutex m_mutex;
  const HWND m_hWnd;
  bool m_bClosed = false;
};

namespace {

// What a worker thread is given: everything it needs, none of it the window's own.
struct CWorkerStart {
  std::shared_ptr<CWorkerMailbox> pMailbox;
  CLinkwire* pLink;
  CIniFile* pCommon;
  RequestJob job;
  std::unique_ptr<RequestOutcome> pOutcome;
};

// The receive deadline is a timer of the window, so it is set and killed on the window's
// thread.
class CWindowDeadline : public CRequestSink {
 public:
  explicit CWindowDeadline(CWorkerMailbox& mailbox) : m_mailbox(mailbox) {}
  void ArmReceiveDeadline(unsigned nMilliseconds) override {
    m_mailbox.Post(CTapdeckDlg::kMsgArmDeadline, nMilliseconds, 0);
  }
  void DisarmReceiveDeadline() override { m_mailbox.Post(CTapdeckDlg::kMsgDisarmDeadline, 0, 0); }

 private:
  CWorkerMailbox& m_mailbox;
};

}  // namespace

BOOL CTapdeckDlg::ConnectSelectedProfile() {
  const int nProfile = m_cbProfile.GetCurSel();
  if (nProfile <= 0 || m_hThread != nullptr) return FALSE;
  try {
    char* pszSection = m_pCommFile->m_szProfileSection;
    std::snprintf(pszSection, sizeof(m_pCommFile->m_szProfileSection), kProfileSectionFormat,
                  kProfileSectionPrefix, nProfile);
    const int nIpVersion = m_pCommFile->GetInt(pszSection, kIpVersionKey, &kIpVersionDefault);
    m_pLinkwire->SetIpVersion(nIpVersion);
    char szHost[kIniMaxValue + 1];
    m_pCommFile->CopyString(pszSection, kHostNameKey, kHostNameDefault, szHost, sizeof(szHost));
    m_pLinkwire->SetHostName(szHost);
    const unsigned short nPort = static_cast<unsigned short>(
        m_pCommFile->GetInt(pszSection, kPortNumberKey, &kPortNumberDefault));
    m_pLinkwire->SetPortNumber(nPort);
    const int nConnWait = m_pCommFile->GetInt(pszSection, kConnWaitTimeKey, &kConnWaitTimeDefault);
    m_pLinkwire->SetConnWaitTime(nConnWait);
    const int nCommWait = m_pCommFile->GetInt(pszSection, kCommWaitTimeKey, &kCommWaitTimeDefault);
    m_pLinkwire->SetCommWaitTime(nCommWait);

    // Without an address of its own every server counts as this computer.
    const char* pszHost = m_pLinkwire->GetHostName();
    m_bServerIsLocal = m_dwLocalAddress == 0 ||
                       m_pLinkwire->ResolveAddress(pszHost) == m_dwLocalAddress ||
                       ::lstrcmpiA(pszHost, "localhost") == 0;

    std::memset(m_szPermitId, 0, sizeof(m_szPermitId));
    m_pCommFile->CopyString(pszSection, kPermitIdKey, kPermitIdDefault, m_szPermitId,
                            sizeof(m_szPermitId));

    SetKeyStateRequest();
    return StartWorker();
  } catch (...) {
    return FALSE;
  }
}

BOOL CTapdeckDlg::StartWorker() {
  if (m_hThread != nullptr) return FALSE;
  std::unique_ptr<CWorkerStart> pStart;
  try {
    if (!m_pMailbox) m_pMailbox = std::make_shared<CWorkerMailbox>(m_hWnd);
    pStart.reset(new CWorkerStart{m_pMailbox, m_pLinkwire, m_pCommonFile, RequestJob(),
                                  std::make_unique<RequestOutcome>()});
  } catch (...) {
    return FALSE;
  }
  pStart->job.nCommand = m_nCommand;
  std::memcpy(pStart->job.szRequest, m_szRequest, sizeof(m_szRequest));
  pStart->job.szRequest[sizeof(pStart->job.szRequest) - 1] = '\0';
  std::memcpy(pStart->job.szPermitId, m_szPermitId, sizeof(m_szPermitId));
  pStart->job.szPermitId[sizeof(pStart->job.szPermitId) - 1] = '\0';

  DWORD dwThreadId = 0;
  HANDLE hThread = ::CreateThread(nullptr, 0, RequestWorkerProc, pStart.get(), 0, &dwThreadId);
  if (hThread == nullptr) return FALSE;
  pStart.release();
  m_hThread = hThread;
  m_dwThreadId = dwThreadId;
  return TRUE;
}

DWORD WINAPI CTapdeckDlg::RequestWorkerProc(LPVOID pParam) {
  std::unique_ptr<CWorkerStart> pStart(static_cast<CWorkerStart*>(pParam));
  CWindowDeadline deadline(*pStart->pMailbox);
  RunRequest(pStart->job, *pStart->pLink, *pStart->pCommon, deadline, pStart->pOutcome.get());
  RequestOutcome* pOutcome = pStart->pOutcome.release();
  if (!pStart->pMailbox->Post(kMsgRequestDone, 0, reinterpret_cast<LPARAM>(pOutcome))) {
    delete pOutcome;
  }
  return 0;
}

LRESULT CTapdeckDlg::OnRequestDoneMessage(WPARAM, LPARAM lParam) {
  std::unique_ptr<RequestOutcome> pOutcome(reinterpret_cast<RequestOutcome*>(lParam));
  // A disconnect while the worker waited has reset the pending command to 9.
  const short nCommand = pOutcome->ReportedCommand(m_nCommand);
  OnRequestDone(&nCommand, &pOutcome->nResult, pOutcome->szPayload);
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

BOOL CTapdeckDlg::OnRequestDone(const short* pCommand, const int* pResult, const char* pPayload) {
  try {
    char szKeyNames[kKeyNamesSize] = {};
    const BOOL bLockKeyLast = ReleaseLatchedKeys(szKeyNames);
    for (int nId : {IDC_KEY_RESTART, IDC_KEY_POWER_OFF}) {
      CKeyButton* pKey = GetKey(nId);
      if (pKey->m_bLatched) SetKeyInactive(pKey);
    }
    if (m_bServerIsLocal) Invalidate();
    if (*pCommand != kCommandNone && GetWindowTextString(m_btnConnect) == kOffCaption &&
        m_pLinkwire->IsConnected()) {
      m_btnConnect.EnableWindow(TRUE);
      m_btnConnect.SetWindowText(kOnCaption);
      m_btnConnect.SetTextColor(kBlack);
      m_btnConnect.SetBackColor(kConnectedFace);
      m_btnConnect.Invalidate();
    }
    if (m_hThread != nullptr) {
      ::CloseHandle(m_hThread);
      m_hThread = nullptr;
      m_dwThreadId = 0;
    }
    // From here on a new worker may be started.

    const bool bDone = *pResult == 0;
    const char kNoBeep = 0;
    switch (*pCommand) {
      case kCommandAuthenticate:
        if (!bDone) {
          CloseConnection();
          ShowStatus("操作許可の認証に失敗しました。", true);
        }
        break;
      case kCommandKeyState:
        if (bDone) {
          ApplyNumLockState(pPayload[0]);
          m_bCapsLockOn = pPayload[0] != '\0' && pPayload[1] == '1';
          CKeyButton* pCapsLock = GetKey(IDC_KEY_CAPSLOCK);
          pCapsLock->SetTextColor(kBlack);
          pCapsLock->SetBackColor(m_bCapsLockOn ? kCapsLockOnFace : kCapsLockOffFace);
          pCapsLock->Invalidate();
        } else {
          ResetKeyDisplay();
          ShowStatus("キー状態の取得に失敗しました。", true);
        }
        break;
      case kCommandKeyPress:
        if (bDone) {
          ShowStatus(szKeyNames, false);
        } else {
          ShowStatus("キー押下操作を拒否されました。", true);
        }
        if (bLockKeyLast) RequestKeyState(&kNoBeep);
        break;
      case kCommandPower:
        if (!bDone) {
          ShowStatus("電源切断操作を拒否されました。", true);
        } else {
          const int nKind = ParseNumber(pPayload);
          if (nKind == 1 || nKind == 2) {
            ResetKeyDisplay();
            CloseConnection();
            ShowStatus(nKind == 1 ? "接続先にシャットダウンを要求しました。"
                                  : "接続先に再起動を要求しました。",
                       false);
          }
        }
        break;
      case kCommandNone:
        if (!bDone) {
          ShowStatus("接続先との通信接続に失敗しました。", true);
          m_btnConnect.EnableWindow(TRUE);
          m_cbProfile.EnableWindow(TRUE);
          m_btnEdit.EnableWindow(TRUE);
        }
        break;
      default:
        break;
    }
    return TRUE;
  } catch (...) {
    if (m_hThread != nullptr) {
      ::CloseHandle(m_hThread);
      m_hThread = nullptr;
      m_dwThreadId = 0;
    }
    return FALSE;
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
    if (::IsWindow(m_btnConnect)) {
      m_btnConnect.EnableWindow(TRUE);
      m_btnConnect.SetWindowText(kOffCaption);
      m_btnConnect.SetTextColor(kWhite);
      m_btnConnect.SetBackColor(kDisconnectedFace);
      m_btnConnect.Invalidate();
    }
    if (::IsWindow(m_cbProfile)) m_cbProfile.EnableWindow(TRUE);
    if (::IsWindow(m_btnEdit)) m_btnEdit.EnableWindow(TRUE);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

void CTapdeckDlg::ShowStatus(const char* pszText, bool bFailure) {
  m_stStatus.SetTextColor(bFailure ? RGB(255, 0, 0) : kBlack);
  m_stStatus.SetWindowText(pszText);
  m_stStatus.Invalidate();
}

LRESULT CTapdeckDlg::OnDestroy(WPARAM wParam, LPARAM lParam) {
  CloseMailbox();
  return DefWindowProc(WM_DESTROY, wParam, lParam);
}

void CTapdeckDlg::CloseMailbox() {
  if (!m_pMailbox) return;
  m_pMailbox->Close();
  m_pMailbox.reset();
  MSG msg;
  while (::PeekMessageA(&msg, m_hWnd, kMsgRequestDone, kMsgRequestDone, PM_REMOVE)) {
    delete reinterpret_cast<RequestOutcome*>(msg.lParam);
  }
}

void CTapdeckDlg::EndWorker() {
  CloseMailbox();
  // Wakes a worker that waits for a reply; it then ends without touching this object.
  CloseConnection();
  if (m_hThread == nullptr) return;
  if (::WaitForSingleObject(m_hThread, kWorkerExitWaitMs) != WAIT_OBJECT_0) {
    // Still inside a connect: it would go on using the client and the settings while
    // the program's static objects are torn down. Nothing is left to save, so the
    // program ends here.
    ::TerminateProcess(::GetCurrentProcess(), 0);
  }
  ::CloseHandle(m_hThread);
  m_hThread = nullptr;
  m_dwThreadId = 0;
}
