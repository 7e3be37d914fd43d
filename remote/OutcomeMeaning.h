// What the end of a request means, decided once for every front end (the window, the
// send-text window, tapline): the words to show, and what is to happen to the connection
// and the keys. The texts stand in one table, as the status line shows them. No window
// code: each front end carries the meaning out in its own way.
#pragma once

#include <cstddef>
#include <string>

#include "remote/KeySequenceRun.h"
#include "remote/RequestRun.h"
#include "remote/WakeOnLan.h"

enum class OutcomeText {
  kNone,      // nothing is shown
  kKeyNames,  // the names of the keys that were pressed, which only the window knows
  kConnectFailed,
  kDisconnectFailed,
  kAuthenticationFailed,
  kKeyStateFailed,
  kKeyPressRefused,
  kPowerRefused,
  kPowerNotAccepted,  // tapline: a power reply that names another kind than the one asked
  kShutDownRequested,
  kRestartRequested,
  kConnectionLost,
  kTextSent,
  kTextCancelled,
  kUntypable,
  kWakeSent,
  kNoMacAddress,
  kBadMacAddress,
  kBadWakeDestination,
  kWakeFailed,
};

// The text as the status line shows it.
const char* OutcomeTextOf(OutcomeText text);

// The text with a note in parentheses, in place of its final "。": "操作許可の認証に失敗し
// ました（接続先 1）"; without a note, the text without its final "。".
std::string AnnotatedText(const char* pszText, const std::string& strNote);

// How far a run of keys went: "12 / 40 文字". pszUnit counts the keys: "文字" for a
// text's characters.
std::string CountNote(std::size_t nDone, std::size_t nTotal, const char* pszUnit);

// The text with how far a run of keys went: "送信しました（40 / 40 文字）".
std::string CountedText(const char* pszText, std::size_t nDone, std::size_t nTotal,
                        const char* pszUnit);

// kUntypable with the character that no key types and its 1-based position:
// "送信できない文字があります: 3文字目の「あ」".
std::string UntypableText(std::size_t nPosition, const char* pszName);

struct OutcomeMeaning {
  OutcomeText text = OutcomeText::kNone;
  bool bFailure = false;              // shown in red
  bool bResetKeys = false;            // every key back to its idle look
  bool bCloseConnection = false;      // this side closes the connection, as a disconnect does
  bool bEnableConnectionBar = false;  // no connection was made: the bar can connect again
  bool bAskKeyState = false;          // a key-state request follows at once
  bool bLockStates = false;           // a key-state reply: locks holds the server's states
  KeyStates locks = {false, false};
};

// The meaning of a request's end: nCommand is the command it is reported under (9 for a
// connection that could not be made), nResult the reply's result (-1 without a complete
// reply), end how its exchange ended, pszPayload the reply's payload. bLockKeyLast: the
// request was a key press whose last key is a lock key, whose state is asked for again.
OutcomeMeaning MeanOutcome(short nCommand, int nResult, ExchangeEnd end, const char* pszPayload,
                           bool bLockKeyLast);

// The meaning of a key-sequence run's end: that of its failed request, or of its end
// (kTextSent, kTextCancelled, kUntypable).
OutcomeMeaning MeanKeySequenceEnd(const KeySequenceOutcome& outcome);

// The meaning of waking a profile's computer: the check of its wake settings and, when
// they were ready, whether the packet was sent.
OutcomeMeaning MeanWake(WakeCheck check, bool bSent);
