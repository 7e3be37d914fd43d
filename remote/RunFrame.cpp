#include "remote/RunFrame.h"

#include <cerrno>
#include <cstring>

#include "keyboard/RemoteKeyboard.h"
#include "remote/WireProtocol.h"
#include "settings/SettingsKeys.h"

namespace {

// The longest window timer, in milliseconds and in whole minutes.
constexpr unsigned kLongestDeadlineMs = 0x7FFFFFFF;
constexpr int kLongestDeadlineMinutes = kLongestDeadlineMs / 60000;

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

unsigned long LastPlatformError() {
#ifdef _WIN32
  return ::GetLastError();
#else
  return static_cast<unsigned long>(errno);
#endif
}

bool CRunSettings::WriteLog() { return GetInt(kWriteLogKey, kWriteLogDefault) != 0; }

int CRunSettings::RecvWaitMinutes() { return GetInt(kRecvWaitTimeKey, kRecvWaitTimeDefault); }

std::shared_ptr<CCommLogFile> CRunSettings::OpenLog() {
  // A folder too long for a log path is refused when the path is built.
  char szFolder[kIniMaxValue + 1];
  m_common.CopyString(kCommPropSection, kLogDirKey, kLogDirDefault, szFolder, sizeof(szFolder));
  const int nLevel = GetInt(kLogLevelKey, kLogLevelDefault);
  return CCommLogFile::OpenLog(szFolder, nLevel);
}

int CRunSettings::GetInt(const char* pszKey, int nDefault) {
  return m_common.GetInt(kCommPropSection, pszKey, &nDefault);
}

CRun::~CRun() {
  if (!m_pLog) return;
  try {
    m_pLog->EndRun();
  } catch (...) {
    // Nothing is left to record it in.
  }
  CCommLogFile::CloseCurrent();
}

void CRun::Begin() {
  if (!m_settings.WriteLog()) return;
  m_pLog = m_settings.OpenLog();
  m_pLog->BeginRun();
}

RunStage CRun::Connect(const char* pszPermitId, int* pResult, ExchangeEnd* pEnd, char* pszPayload) {
  *pEnd = ExchangeEnd::kNoReply;
  if (m_link.IsConnected()) return RunStage::kRequest;
  if (!m_link.Connect() || !m_link.IsConnected()) return RunStage::kConnect;
  if (m_pLog) {
    m_pLog->WriteSeparator();
    m_pLog->WriteConnected(m_link.GetHostName(), m_link.GetPortNumber());
  }
  *pResult = -1;
  try {
    *pEnd = Exchange(kCommandAuthenticate, pszPermitId, pResult, pszPayload);
  } catch (...) {
    // A failed authentication, whatever ended it.
    *pEnd = ExchangeEnd::kNoReply;
    *pResult = -1;
  }
  return *pEnd == ExchangeEnd::kReplied && *pResult == 0 ? RunStage::kRequest
                                                         : RunStage::kAuthenticate;
}

ExchangeEnd CRun::Carry(short nCommand, const char* pszRequest, int* pResult, char* pszPayload) {
  *pResult = -1;
  pszPayload[0] = '\0';
  try {
    const ExchangeEnd end = Exchange(nCommand, pszRequest, pResult, pszPayload);
    if (*pResult == 0 && m_pLog) {
      if (nCommand == kCommandKeyState || nCommand == kCommandKeyPress) {
        WriteKeyRecords(*m_pLog, nCommand, pszRequest, pszPayload);
      } else if (nCommand == kCommandPower) {
        m_pLog->WriteShutDown(pszPayload);
      }
    }
    return end;
  } catch (...) {
    // The exchange failed; no reply counts.
    *pResult = -1;
    return ExchangeEnd::kNoReply;
  }
}

void CRun::RecordException(unsigned long nError) {
  if (m_pLog) m_pLog->WriteException(nError);
}

ExchangeEnd CRun::Exchange(short nCommand, const char* pszRequest, int* pResult, char* pszPayload) {
  *pResult = -1;
  char szRequest[kRequestSize];
  const int nLength = FrameRequest(nCommand, pszRequest, szRequest);
  if (nLength < 0) return ExchangeEnd::kNoReply;
  if (!SendRequest(m_link, szRequest, nLength)) return EndedConnection(m_link);
  if (m_pLog) {
    if (nCommand == kCommandAuthenticate) {
      m_pLog->WriteAuthenticationSend(szRequest);
    } else {
      m_pLog->WriteSend(szRequest);
    }
  }
  char szReply[kReplySize];
  ExchangeEnd end = ExchangeEnd::kNoReply;
  ReadUnderDeadline(pResult, pszPayload, szReply, &end);
  if (m_pLog) m_pLog->WriteReceive(szReply);
  return end;
}

void CRun::ReadUnderDeadline(int* pResult, char* pszPayload, char* pszReply, ExchangeEnd* pEnd) {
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
    *pEnd = ReadReply(m_link, pResult, pszPayload, pszReply);
  } catch (...) {
    if (bArmed) m_sink.DisarmReceiveDeadline();
    throw;
  }
  if (bArmed) m_sink.DisarmReceiveDeadline();
}
