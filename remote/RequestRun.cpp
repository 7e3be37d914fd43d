#include "remote/RequestRun.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "keyboard/RemoteKeyboard.h"
#include "remote/CommLogFile.h"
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
  CRunSettings settings(common);
  // The run keeps its own log object: a disconnect on the window's thread may end the
  // sharing of the current one meanwhile.
  std::shared_ptr<CCommLogFile> pLog;
  try {
    if (settings.WriteLog()) {
      pLog = settings.OpenLog();
      pLog->BeginRun();
    }
    if (!link.IsConnected()) {
      if (!link.Connect() || !link.IsConnected()) {
        pOutcome->stage = RunStage::kConnect;
      } else {
        if (pLog) {
          pLog->WriteSeparator();
          pLog->WriteConnected(link.GetHostName(), link.GetPortNumber());
        }
        CExchange authentication(link, settings, sink, pLog.get());
        BOOL bAuthenticated = FALSE;
        try {
          bAuthenticated = authentication.Carry(kCommandAuthenticate, job.szPermitId,
                                                &pOutcome->nResult, pOutcome->szPayload);
        } catch (...) {
          // A failed authentication, whatever ended it.
        }
        if (!bAuthenticated) pOutcome->stage = RunStage::kAuthenticate;
      }
    }
    if (pOutcome->stage == RunStage::kRequest) {
      pOutcome->szPayload[0] = '\0';
      CExchange request(link, settings, sink, pLog.get());
      try {
        if (request.Carry(job.nCommand, job.szRequest, &pOutcome->nResult, pOutcome->szPayload) &&
            pLog) {
          if (job.nCommand == kCommandKeyState || job.nCommand == kCommandKeyPress) {
            WriteKeyRecords(*pLog, job.nCommand, job.szRequest, pOutcome->szPayload);
          } else if (job.nCommand == kCommandPower) {
            pLog->WriteShutDown(pOutcome->szPayload);
          }
        }
      } catch (...) {
        // The exchange failed; its result stands as it was left.
      }
    }
  } catch (...) {
    const unsigned long nError = LastPlatformError();
    pOutcome->stage = RunStage::kRequest;
    pOutcome->nResult = -1;
    if (pLog) pLog->WriteException(nError);
  }
  if (pLog) {
    try {
      pLog->EndRun();
    } catch (...) {
      // Nothing is left to record it in.
    }
    CCommLogFile::CloseCurrent();
  }
}

void LogDisconnect(CIniFile& common, CLinkwire& link) {
  CRunSettings settings(common);
  if (!settings.WriteLog()) return;
  settings.OpenLog()->WriteDisconnected(link.GetHostName(), link.GetPortNumber());
  CCommLogFile::CloseCurrent();
}
