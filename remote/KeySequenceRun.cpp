/*
 * Drives one key-sequence job through a CRun: authenticate with the permit id, read the lock-key
 * states, have the job build its key combinations from the Caps Lock state, and send one key-press
 * request per combination, reporting progress and checking for cancel through the sink. The
 * outcome names the command in progress when the run stopped, its result and exchange end, and how
 * the sequence ended; an exception marks it failed and is recorded through the run.
 */
#include "remote/KeySequenceRun.h"

#include "keyboard/KeyCombination.h"
#include "remote/RunFrame.h"

void RunKeySequence(const KeySequenceJob& job, CLinkwire& link, CIniFile& common,
                    CKeySequenceSink& sink, KeySequenceOutcome* pOutcome) {
  *pOutcome = KeySequenceOutcome();
  CRun run(link, common, sink);
  char szPayload[kReplySize] = {};
  try {
    run.Begin();
    pOutcome->nCommand = kCommandAuthenticate;
    const RunStage stage =
        run.Connect(job.szPermitId, &pOutcome->nResult, &pOutcome->exchange, szPayload);
    if (stage == RunStage::kConnect) pOutcome->nCommand = kCommandNone;
    // Any stage other than kRequest stops here with Connect's result in the outcome.
    if (stage != RunStage::kRequest) return;

    pOutcome->nCommand = kCommandKeyState;
    char szRequest[kRequestPayloadSize];
    BuildKeyStatePayload(szRequest);
    pOutcome->exchange = run.Carry(kCommandKeyState, szRequest, &pOutcome->nResult, szPayload);
    if (pOutcome->nResult != 0) return;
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
      // Cancel is checked before each press, so combinations already sent stay counted in nDone.
      if (sink.CancelRequested()) {
        pOutcome->end = KeySequenceEnd::kCancelled;
        return;
      }
      keyboard::FormatKeyPressRequest(combo.codes, static_cast<std::size_t>(combo.count), 0,
                                      szRequest, sizeof(szRequest));
      pOutcome->exchange = run.Carry(kCommandKeyPress, szRequest, &pOutcome->nResult, szPayload);
      if (pOutcome->nResult != 0) return;
      sink.OnKeysDone(++pOutcome->nDone, pOutcome->nTotal);
    }
    pOutcome->end = KeySequenceEnd::kDone;
  } catch (...) {
    const unsigned long nError = LastPlatformError();
    pOutcome->end = KeySequenceEnd::kFailed;
    pOutcome->nResult = -1;
    pOutcome->exchange = ExchangeEnd::kNoReply;
    run.RecordException(nError);
  }
}
