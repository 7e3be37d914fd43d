// One run of the request worker: connect and authenticate when no connection is open,
// carry the pending request, and write the operation log. It touches no window; what the
// window must do meanwhile (the receive deadline) goes through a sink, and the outcome is
// handed back for the window's own thread to act on.
#pragma once

#include "linkwire/Linkwire.h"
#include "remote/WireProtocol.h"
#include "settings/IniFile.h"

// Sizes of the pending payload and of the identifier, in the window's pending request as
// in the job that the worker carries.
constexpr int kRequestPayloadSize = 512;
constexpr int kPermitIdSize = 512;

// A copy of the pending request, taken when the worker starts: the run never reads the
// window's members.
struct RequestJob {
  short nCommand = kCommandNone;
  char szRequest[kRequestPayloadSize] = {};
  char szPermitId[kPermitIdSize] = {};
};

// Where a run ended.
enum class RunStage {
  kConnect,       // no connection could be made
  kAuthenticate,  // the new connection's authentication failed
  kRequest,       // the pending request was carried (or failed, or an exception ended it)
  kCancelled,     // the sink asked to stop before the request was sent; it was not sent
};

struct RequestOutcome {
  RunStage stage = RunStage::kRequest;
  int nResult = -1;
  ExchangeEnd end = ExchangeEnd::kNoReply;  // of the exchange that ended the run
  char szPayload[kReplySize] = {};

  // The command the result is reported under: 9 for a failed connect, 0 for a failed
  // authentication, else nCarried, the command of the request the run carried (or was
  // to carry).
  short ReportedCommand(short nCarried) const;
};

// What the caller does for a run while it goes: the receive deadline while it waits for a
// reply, and whether to stop.
class CRequestSink {
 public:
  virtual ~CRequestSink() = default;
  // The request is sent: close the connection if no reply has been read within this
  // many milliseconds.
  virtual void ArmReceiveDeadline(unsigned nMilliseconds) = 0;
  // Reading the reply has ended.
  virtual void DisarmReceiveDeadline() = 0;
  // Asked before a request is sent, once the connection is made (and before each key of
  // a key sequence); true ends the run there, with nothing more sent.
  virtual bool CancelRequested() = 0;
};

// Carries job over link (connecting and authenticating first when link is not connected)
// and fills *pOutcome. Logging and the receive deadline follow the settings of common
// ("WriteLog", "LogDir", "LogLevel", "RecvWaitTime"), read when they are needed. Never
// throws: an exception ends the run with result -1 and an "Exception:" record.
void RunRequest(const RequestJob& job, CLinkwire& link, CIniFile& common, CRequestSink& sink,
                RequestOutcome* pOutcome);

// The payload of the key-state request: the codes of the NumLock and CapsLock keys ("9014").
// pszPayload holds kRequestPayloadSize bytes.
void BuildKeyStatePayload(char* pszPayload);

// The lock states that the payload of a key-state reply reports, one byte each in the
// order asked for: '1' on, anything else off.
struct KeyStates {
  bool bNumLockOn;
  bool bCapsLockOn;
};
KeyStates ReadKeyStatePayload(const char* pszPayload);

// The "Disconnected:" record of a disconnect of link, when "WriteLog" of common is set. A
// run that is still going keeps its own log object; the next run opens a fresh one.
void LogDisconnect(CIniFile& common, CLinkwire& link);
