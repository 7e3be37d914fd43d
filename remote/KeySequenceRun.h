// A run of key presses over one connection: connect and authenticate when no connection
// is open, ask for the key states, then send one key-press request per combination, in
// order, each waiting for its reply. Like RunRequest it touches no window and may run on
// any thread; progress and cancelling go through the sink.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "keyboard/KeyCombo.h"
#include "remote/RequestRun.h"

// Makes the combinations of a run once the server's CapsLock state is known (a text is
// typed differently with CapsLock on); false when it cannot, and then nothing is pressed.
typedef std::function<bool(bool bCapsLockOn, std::vector<keyboard::KeyCombo>* pCombos)>
    KeyComboMaker;

struct KeySequenceJob {
  char szPermitId[kPermitIdSize] = {};  // for a new connection's authentication
  KeyComboMaker makeCombos;
};

// What the caller does for a run of keys while it goes: as for RunRequest (the receive
// deadline of every request, and whether to stop, asked before each combination, so that
// a stop comes after the key in flight has arrived), and the progress.
class CKeySequenceSink : public CRequestSink {
 public:
  // nDone of nTotal combinations have arrived: once with 0 when they are made, then after
  // each one.
  virtual void OnKeysDone(std::size_t nDone, std::size_t nTotal) = 0;
};

// Why a run ended.
enum class KeySequenceEnd {
  kDone,       // every combination arrived
  kCancelled,  // the sink asked to stop
  kFailed,     // a request failed: nCommand, nResult and exchange tell which and how
  kNoKeys,     // the maker made no combinations; no key was pressed
};

struct KeySequenceOutcome {
  KeySequenceEnd end = KeySequenceEnd::kFailed;
  // The last request of the run: 9 when no connection could be made, 0 the
  // authentication, 3 the key states, 4 a key press; its result (-1 without a complete
  // reply) and how its exchange ended.
  short nCommand = kCommandNone;
  int nResult = -1;
  ExchangeEnd exchange = ExchangeEnd::kNoReply;
  // The key states the server reported, valid when bKeyStatesRead.
  bool bKeyStatesRead = false;
  bool bNumLockOn = false;
  bool bCapsLockOn = false;
  std::size_t nDone = 0;   // combinations that arrived
  std::size_t nTotal = 0;  // combinations made
};

// Carries the job over link and fills *pOutcome. Records, logging and the receive
// deadline are those of RunRequest: one log run for the whole sequence, with "Send:",
// "Receive:" and the detail records of every request. A failed authentication leaves the
// connection to the caller, who closes it as after RunRequest. Never throws.
void RunKeySequence(const KeySequenceJob& job, CLinkwire& link, CIniFile& common,
                    CKeySequenceSink& sink, KeySequenceOutcome* pOutcome);
