#include "remote/RequestRun.h"

#include <cstdio>

#include "keyboard/KeyTable.h"
#include "remote/CommLogFile.h"
#include "remote/RunFrame.h"
#include "resources/resource.h"

short RequestOutcome::ReportedCommand(short nCarried) const {
  switch (stage) {
    case RunStage::kConnect:
      return kCommandNone;
    case RunStage::kAuthenticate:
      return kCommandAuthenticate;
    case RunStage::kRequest:
    case RunStage::kCancelled:
      break;
  }
  return nCarried;
}

void RunRequest(const RequestJob& job, CLinkwire& link, CIniFile& common, CRequestSink& sink,
                RequestOutcome* pOutcome) {
  pOutcome->stage = RunStage::kRequest;
  pOutcome->nResult = -1;
  pOutcome->end = ExchangeEnd::kNoReply;
  pOutcome->szPayload[0] = '\0';
  CRun run(link, common, sink);
  try {
    run.Begin();
    pOutcome->stage =
        run.Connect(job.szPermitId, &pOutcome->nResult, &pOutcome->end, pOutcome->szPayload);
    if (pOutcome->stage != RunStage::kRequest) return;
    if (sink.CancelRequested()) {
      // What the authentication left is no answer to this request.
      pOutcome->stage = RunStage::kCancelled;
      pOutcome->nResult = -1;
      pOutcome->end = ExchangeEnd::kNoReply;
      pOutcome->szPayload[0] = '\0';
      return;
    }
    pOutcome->end = run.Carry(job.nCommand, job.szRequest, &pOutcome->nResult, pOutcome->szPayload);
  } catch (...) {
    const unsigned long nError = LastPlatformError();
    pOutcome->stage = RunStage::kRequest;
    pOutcome->nResult = -1;
    pOutcome->end = ExchangeEnd::kNoReply;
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
