#include "remote/RequestRun.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "keyboard/KeyCombination.h"
#include "keyboard/KeyTable.h"
#include "keyboard/RemoteKeyboard.h"
#include "remote/CommLogFile.h"
#include "remote/KeySequenceRun.h"
#include "resources/resource.h"
#include "settings/SettingsKeys.h"

namespace {

// The longest window timer, in milliseconds and in whole minutes.
constexpr unsigned kLongestDeadlineMs = 0x7FFFFFFF;
constexpr int kLongestDeadlineMinutes = kLongestDeadlineMs / 60000;

unsigned long LastPlatformError() {
#ifdef _WIN32
  return ::GetLastError();
#else
  return static_cast<unsigned long>(errno);
#endif
}

// Reads the settings of one run from the common settings, through the object's lock.
class CRunSettings {
 public:
  explicit CRunSettings(CIniFile& common) : m_common(common) {}

  bool WriteLog() { return GetInt(kWriteLogKey, kWriteLogDefault) != 0; }
  int RecvWaitMinutes() { return GetInt(kRecvWaitTimeKey, kRecvWaitTimeDefault); }

  std::shared_ptr<CCommLogFile> OpenLog() {
    // A folder too long for a log path is refused when the path is built.
    char szFolder[kIniMaxValue + 1];
    m_common.CopyString(kCommPropSection, kLogDirKey, kLogDirDefault, szFolder, sizeof(szFolder));
    const int nLevel = GetInt(kLogLevelKey, kLogLevelDefault);
    return CCommLogFile::OpenLog(szFolder, nLevel);
  }

 private:
  int GetInt(const char* pszKey, int nDefault) {
    return m_common.GetInt(kCommPropSection, pszKey, &nDefault);
  }

  CIniFile& m_common;
};

// One exchange of a run: the request is framed, sent, logged, and its reply read under
// the receive deadline.
class CExchange {
 public:
  CExchange(CLinkwire& link, CRunSettings& settings, CRequestSink& sink, CCommLogFile* pLog)
      : m_link(link), m_settings(settings), m_sink(sink), m_pLog(pLog) {}

  // TRUE when the reply is complete and its result is 0. *pResult is -1 unless a
  // complete reply arrived; pszPayload (kReplySize bytes) receives its payload.
  BOOL Carry(short nCommand, const char* pszPayload, int* pResult, char* pszReplyPayload) {
    *pResult = -1;
    char szRequest[kRequestSize];
    const int nLength = FrameRequest(nCommand, pszPayload, szRequest);
    if (nLength < 0 || !::SendRequest(m_link, szRequest, nLength)) return FALSE;
    if (m_pLog != nullptr) {
      if (nCommand == kCommandAuthenticate) {
        m_pLog->WriteAuthenticationSend(szRequest);
      } else {
        m_pLog->WriteSend(szRequest);
      }
    }
    char szReply[kReplySize];
    ReadUnderDeadline(pResult, pszReplyPayload, szReply);
    if (m_pLog != nullptr) m_pLog->WriteReceive(szReply);
    return *pResult == 0;
  }

 private:
  void ReadUnderDeadline(int* pResult, char* pszPayload, char* pszReply) {
    const int nMinutes = m_settings.RecvWaitMinutes();
    // A setting changed during the wait must not leave the deadline armed.
    const bool bArmed = nMinutes > 0;
    if (bArmed) {
      // A value beyond the longest timer gets the longest timer, not a wrapped short one.
      const unsigned nMs = nMinutes > kLongestDeadlineMinutes
                               ? kLongestDeadlineMs
                               : static_cast<unsigned>(nMinutes) * 60000u;
      m_sink.ArmReceiveDeadline(nMs);
    }
    try {
      ReadReply(m_link, pResult, pszPayload, pszReply);
    } catch (...) {
      if (bArmed) m_sink.DisarmReceiveDeadline();
      throw;
    }
    if (bArmed) m_sink.DisarmReceiveDeadline();
  }

  CLinkwire& m_link;
  CRunSettings& m_settings;
  CRequestSink& m_sink;
  CCommLogFile* m_pLog;
};

// The "KeyState:" or "KeyPress:" records of a key request: one per key code of the
// payload, two hexadecimal digits each, up to its end or its first comma.
void WriteKeyRecords(CCommLogFile& log, short nCommand, const char* pszRequest,
                     const char* pszReplyPayload) {
  CKeyComboNamer namer;
  const size_t nReplyLength = std::strlen(pszReplyPayload);
  size_t nKey = 0;
  for (const char* p = pszRequest; *p != '\0' && *p != ','; p += 2, ++nKey) {
    const char szCode[3] = {p[0], p[1] == ',' ? '\0' : p[1], '\0'};
    const char* pszName = namer.NameKey(szCode);
    if (nCommand == kCommandKeyState) {
      log.WriteKeyState(namer.GetLogCode(), pszName,
                        nKey < nReplyLength ? pszReplyPayload[nKey] : '\0');
    } else {
      log.WriteKeyPress(namer.GetLogCode(), pszName);
    }
    if (szCode[1] == '\0') break;
  }
}

// The frame that both kinds of run share: one log run around it, and a new connection
// made and authenticated when none is open.
class CRun {
 public:
  CRun(CLinkwire& link, CIniFile& common, CRequestSink& sink)
      : m_link(link), m_settings(common), m_sink(sink) {}
  ~CRun() {
    if (!m_pLog) return;
    try {
      m_pLog->EndRun();
    } catch (...) {
      // Nothing is left to record it in.
    }
    CCommLogFile::CloseCurrent();
  }
  CRun(const CRun&) = delete;
  CRun& operator=(const CRun&) = delete;

  // Opens the run's log when "WriteLog" is set. The run keeps its own log object: a
  // disconnect on another thread may end the sharing of the current one meanwhile.
  void Begin() {
    if (!m_settings.WriteLog()) return;
    m_pLog = m_settings.OpenLog();
    m_pLog->BeginRun();
  }

  // Connects and authenticates unless the link is connected: kConnect when no connection
  // could be made, kAuthenticate when the authentication failed (*pResult and pszPayload
  // hold its reply), kRequest when the run may go on.
  RunStage Connect(const char* pszPermitId, int* pResult, char* pszPayload) {
    if (m_link.IsConnected()) return RunStage::kRequest;
    if (!m_link.Connect() || !m_link.IsConnected()) return RunStage::kConnect;
    if (m_pLog) {
      m_pLog->WriteSeparator();
      m_pLog->WriteConnected(m_link.GetHostName(), m_link.GetPortNumber());
    }
    CExchange authentication(m_link, m_settings, m_sink, m_pLog.get());
    BOOL bAuthenticated = FALSE;
    try {
      bAuthenticated = authentication.Carry(kCommandAuthenticate, pszPermitId, pResult, pszPayload);
    } catch (...) {
      // A failed authentication, whatever ended it.
    }
    return bAuthenticated ? RunStage::kRequest : RunStage::kAuthenticate;
  }

  // Carries one request and, when it succeeded, writes its detail records. *pResult is 0
  // only for a complete reply with result 0; pszPayload (kReplySize bytes) receives the
  // reply's payload.
  void Carry(short nCommand, const char* pszRequest, int* pResult, char* pszPayload) {
    *pResult = -1;
    pszPayload[0] = '\0';
    CExchange request(m_link, m_settings, m_sink, m_pLog.get());
    try {
      if (request.Carry(nCommand, pszRequest, pResult, pszPayload) && m_pLog) {
        if (nCommand == kCommandKeyState || nCommand == kCommandKeyPress) {
          WriteKeyRecords(*m_pLog, nCommand, pszRequest, pszPayload);
        } else if (nCommand == kCommandPower) {
          m_pLog->WriteShutDown(pszPayload);
        }
      }
    } catch (...) {
      // The exchange failed; its result stands as it was left.
    }
  }

  // The "Exception:" record of an exception that ended the run.
  void RecordException(unsigned long nError) {
    if (m_pLog) m_pLog->WriteException(nError);
  }

 private:
  CLinkwire& m_link;
  CRunSettings m_settings;
  CRequestSink& m_sink;
  std::shared_ptr<CCommLogFile> m_pLog;
};

}  // namespace

short RequestOutcome::ReportedCommand(short nCarried) const {
  switch (stage) {
    case RunStage::kConnect:
      return kCommandNone;
    case RunStage::kAuthenticate:
      return kCommandAuthenticate;
    case RunStage::kRequest:
      break;
  }
  return nCarried;
}

void RunRequest(const RequestJob& job, CLinkwire& link, CIniFile& common, CRequestSink& sink,
                RequestOutcome* pOutcome) {
  pOutcome->stage = RunStage::kRequest;
  pOutcome->nResult = -1;
  pOutcome->szPayload[0] = '\0';
  CRun run(link, common, sink);
  try {
    run.Begin();
    pOutcome->stage = run.Connect(job.szPermitId, &pOutcome->nResult, pOutcome->szPayload);
    if (pOutcome->stage == RunStage::kRequest) {
      run.Carry(job.nCommand, job.szRequest, &pOutcome->nResult, pOutcome->szPayload);
    }
  } catch (...) {
    const unsigned long nError = LastPlatformError();
    pOutcome->stage = RunStage::kRequest;
    pOutcome->nResult = -1;
    run.RecordException(nError);
  }
}

void RunKeySequence(const KeySequenceJob& job, CLinkwire& link, CIniFile& common,
                    CKeySequenceSink& sink, KeySequenceOutcome* pOutcome) {
  *pOutcome = KeySequenceOutcome();
  CRun run(link, common, sink);
  char szPayload[kReplySize] = {};
  try {
    run.Begin();
    pOutcome->nCommand = kCommandAuthenticate;
    switch (run.Connect(job.szPermitId, &pOutcome->nResult, szPayload)) {
      case RunStage::kConnect:
        pOutcome->end = KeySequenceEnd::kNoConnection;
        pOutcome->nCommand = kCommandNone;
        return;
      case RunStage::kAuthenticate:
        pOutcome->end = pOutcome->nResult == -1 ? KeySequenceEnd::kLost : KeySequenceEnd::kRefused;
        return;
      case RunStage::kRequest:
        break;
    }

    pOutcome->nCommand = kCommandKeyState;
    char szRequest[kRequestPayloadSize];
    BuildKeyStatePayload(szRequest);
    run.Carry(kCommandKeyState, szRequest, &pOutcome->nResult, szPayload);
    if (pOutcome->nResult != 0) {
      pOutcome->end = pOutcome->nResult == -1 ? KeySequenceEnd::kLost : KeySequenceEnd::kRefused;
      return;
    }
    pOutcome->bKeyStatesRead = true;
    const KeyStates states = ReadKeyStatePayload(szPayload);
    pOutcome->bNumLockOn = states.bNumLockOn;
    pOutcome->bCapsLockOn = states.bCapsLockOn;

    std::vector<keyboard::KeyCombo> combos;
    if (!job.makeCombos || !job.makeCombos(pOutcome->bCapsLockOn, &combos)) {
      pOutcome->end = KeySequenceEnd::kNoKeys;
      return;
    }
    pOutcome->nTotal = combos.size();
    sink.OnKeysDone(0, pOutcome->nTotal);
    pOutcome->nCommand = kCommandKeyPress;
    for (const keyboard::KeyCombo& combo : combos) {
      if (sink.CancelRequested()) {
        pOutcome->end = KeySequenceEnd::kCancelled;
        return;
      }
      keyboard::FormatKeyPressRequest(combo.codes, static_cast<std::size_t>(combo.count), 0,
                                      szRequest, sizeof(szRequest));
      run.Carry(kCommandKeyPress, szRequest, &pOutcome->nResult, szPayload);
      if (pOutcome->nResult != 0) {
        pOutcome->end = pOutcome->nResult == -1 ? KeySequenceEnd::kLost : KeySequenceEnd::kRefused;
        return;
      }
      sink.OnKeysDone(++pOutcome->nDone, pOutcome->nTotal);
    }
    pOutcome->end = KeySequenceEnd::kDone;
  } catch (...) {
    const unsigned long nError = LastPlatformError();
    pOutcome->end = KeySequenceEnd::kLost;
    pOutcome->nResult = -1;
    run.RecordException(nError);
  }
}

void BuildKeyStatePayload(char* pszPayload) {
  std::snprintf(pszPayload, kRequestPayloadSize, "%02X%02X",
                static_cast<unsigned>(keyboard::FindKey(IDC_KEY_NUMLOCK)->code),
                static_cast<unsigned>(keyboard::FindKey(IDC_KEY_CAPSLOCK)->code));
}

KeyStates ReadKeyStatePayload(const char* pszPayload) {
  return {pszPayload[0] == '1', pszPayload[0] != '\0' && pszPayload[1] == '1'};
}

void LogDisconnect(CIniFile& common, CLinkwire& link) {
  CRunSettings settings(common);
  if (!settings.WriteLog()) return;
  settings.OpenLog()->WriteDisconnected(link.GetHostName(), link.GetPortNumber());
  CCommLogFile::CloseCurrent();
}
