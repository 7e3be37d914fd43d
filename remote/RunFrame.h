// The frame that a request run and a key-sequence run share: one log run around it, a
// new connection made and authenticated when none is open, and each request carried as
// one exchange under the receive deadline, with its records. For the two runs only.
#pragma once

#include <memory>

#include "linkwire/Linkwire.h"
#include "remote/CommLogFile.h"
#include "remote/RequestRun.h"
#include "settings/IniFile.h"

// The platform's last error, for the "Exception:" record.
unsigned long LastPlatformError();

// Reads the settings of one run from the common settings, through the object's lock.
class CRunSettings {
 public:
  explicit CRunSettings(CIniFile& common) : m_common(common) {}

  bool WriteLog();
  int RecvWaitMinutes();
  // Opens the log in "LogDir" at "LogLevel".
  std::shared_ptr<CCommLogFile> OpenLog();

 private:
  int GetInt(const char* pszKey, int nDefault);

  CIniFile& m_common;
};

class CRun {
 public:
  CRun(CLinkwire& link, CIniFile& common, CRequestSink& sink)
      : m_link(link), m_settings(common), m_sink(sink) {}
  // Ends the log run.
  ~CRun();
  CRun(const CRun&) = delete;
  CRun& operator=(const CRun&) = delete;

  // Opens the run's log when "WriteLog" is set. The run keeps its own log object: a
  // disconnect on another thread may end the sharing of the current one meanwhile.
  void Begin();

  // Connects and authenticates unless the link is connected: kConnect when no connection
  // could be made, kAuthenticate when the authentication failed (*pResult, *pEnd and
  // pszPayload tell how), kRequest when the run may go on.
  RunStage Connect(const char* pszPermitId, int* pResult, ExchangeEnd* pEnd, char* pszPayload);

  // Carries one request and, when it succeeded, writes its detail records. *pResult is 0
  // only for a complete reply with result 0; pszPayload (kReplySize bytes) receives the
  // reply's payload. Returns how the exchange ended.
  ExchangeEnd Carry(short nCommand, const char* pszRequest, int* pResult, char* pszPayload);

  // The "Exception:" record of an exception that ended the run.
  void RecordException(unsigned long nError);

 private:
  // Frames, sends and logs the request, and reads its reply under the receive deadline.
  ExchangeEnd Exchange(short nCommand, const char* pszRequest, int* pResult, char* pszPayload);
  void ReadUnderDeadline(int* pResult, char* pszPayload, char* pszReply, ExchangeEnd* pEnd);

  CLinkwire& m_link;
  CRunSettings m_settings;
  CRequestSink& m_sink;
  std::shared_ptr<CCommLogFile> m_pLog;
};
