#include "remote/OutcomeMeaning.h"

#include <cstdio>
#include <cstring>

namespace {

struct TextRow {
  OutcomeText text;
  const char* pszText;
};

const TextRow kTexts[] = {
    {OutcomeText::kNone, ""},
    {OutcomeText::kKeyNames, ""},
    {OutcomeText::kConnectFailed, "接続先との通信接続に失敗しました。"},
    {OutcomeText::kDisconnectFailed, "接続先との通信切断に失敗しました。"},
    {OutcomeText::kAuthenticationFailed, "操作許可の認証に失敗しました。"},
    {OutcomeText::kKeyStateFailed, "キー状態の取得に失敗しました。"},
    {OutcomeText::kKeyPressRefused, "キー押下操作を拒否されました。"},
    {OutcomeText::kPowerRefused, "電源切断操作を拒否されました。"},
    {OutcomeText::kPowerNotAccepted, "接続先が電源操作要求を受け付けませんでした。"},
    {OutcomeText::kShutDownRequested, "接続先にシャットダウンを要求しました。"},
    {OutcomeText::kRestartRequested, "接続先に再起動を要求しました。"},
    {OutcomeText::kConnectionLost, "接続先との通信が切れました。"},
    {OutcomeText::kTextSent, "送信しました"},
    {OutcomeText::kTextCancelled, "送信を中止しました"},
    {OutcomeText::kUntypable, "送信できない文字があります"},
    {OutcomeText::kWakeSent, "起動信号を送信しました。"},
    {OutcomeText::kNoMacAddress, "MACアドレスが設定されていません。"},
    {OutcomeText::kBadMacAddress, "MACアドレスが不正です。"},
    {OutcomeText::kBadWakeDestination, "起動信号の送信先が不正です。"},
    {OutcomeText::kWakeFailed, "起動信号の送信に失敗しました。"},
};

// The failure text of each command that a request carries.
OutcomeText FailureText(short nCommand) {
  switch (nCommand) {
    case kCommandAuthenticate:
      return OutcomeText::kAuthenticationFailed;
    case kCommandKeyState:
      return OutcomeText::kKeyStateFailed;
    case kCommandKeyPress:
      return OutcomeText::kKeyPressRefused;
    case kCommandPower:
      return OutcomeText::kPowerRefused;
    case kCommandNone:
      return OutcomeText::kConnectFailed;
    default:
      return OutcomeText::kNone;
  }
}

OutcomeMeaning Failure(OutcomeText text) {
  OutcomeMeaning meaning;
  meaning.text = text;
  meaning.bFailure = true;
  return meaning;
}

}  // namespace

const char* OutcomeTextOf(OutcomeText text) {
  for (const TextRow& row : kTexts) {
    if (row.text == text) return row.pszText;
  }
  return "";
}

std::string AnnotatedText(const char* pszText, const std::string& strNote) {
  std::string strText = pszText;
  const std::size_t nStopLength = std::strlen("。");
  if (strText.size() >= nStopLength &&
      strText.compare(strText.size() - nStopLength, nStopLength, "。") == 0) {
    strText.resize(strText.size() - nStopLength);
  }
  if (strNote.empty()) return strText;
  return strText + "（" + strNote + "）";
}

std::string CountNote(std::size_t nDone, std::size_t nTotal, const char* pszUnit) {
  return std::to_string(nDone) + " / " + std::to_string(nTotal) + " " + pszUnit;
}

std::string CountedText(const char* pszText, std::size_t nDone, std::size_t nTotal,
                        const char* pszUnit) {
  return AnnotatedText(pszText, CountNote(nDone, nTotal, pszUnit));
}

std::string UntypableText(std::size_t nPosition, const char* pszName) {
  char szPosition[64];
  std::snprintf(szPosition, sizeof(szPosition), ": %lu文字目の「",
                static_cast<unsigned long>(nPosition));
  return std::string(OutcomeTextOf(OutcomeText::kUntypable)) + szPosition + pszName + "」";
}

OutcomeMeaning MeanOutcome(short nCommand, int nResult, ExchangeEnd end, const char* pszPayload,
                           bool bLockKeyLast) {
  OutcomeMeaning meaning;
  switch (end) {
    case ExchangeEnd::kLost:
      // The server has gone: this side lets go of the connection, as a disconnect does.
      meaning = Failure(OutcomeText::kConnectionLost);
      meaning.bResetKeys = true;
      meaning.bCloseConnection = true;
      return meaning;
    case ExchangeEnd::kUnreadable:
      // Whatever came next on the connection could be the rest of this no-reply.
      meaning = Failure(FailureText(nCommand));
      meaning.bResetKeys = nCommand == kCommandKeyState;
      meaning.bCloseConnection = true;
      return meaning;
    case ExchangeEnd::kReplied:
    case ExchangeEnd::kNoReply:
      break;
  }
  const bool bDone = end == ExchangeEnd::kReplied && nResult == 0;
  switch (nCommand) {
    case kCommandAuthenticate:
      if (!bDone) {
        meaning = Failure(OutcomeText::kAuthenticationFailed);
        meaning.bCloseConnection = true;
      }
      break;
    case kCommandKeyState:
      if (bDone) {
        meaning.bLockStates = true;
        meaning.locks = ReadKeyStatePayload(pszPayload);
      } else {
        meaning = Failure(OutcomeText::kKeyStateFailed);
        meaning.bResetKeys = true;
      }
      break;
    case kCommandKeyPress:
      meaning = bDone ? OutcomeMeaning() : Failure(OutcomeText::kKeyPressRefused);
      if (bDone) meaning.text = OutcomeText::kKeyNames;
      meaning.bAskKeyState = bLockKeyLast;
      break;
    case kCommandPower:
      if (!bDone) {
        meaning = Failure(OutcomeText::kPowerRefused);
      } else if (ParseNumber(pszPayload) == kPowerShutDown ||
                 ParseNumber(pszPayload) == kPowerRestart) {
        // Accepted: the computer goes down, and the connection with it.
        meaning.text = ParseNumber(pszPayload) == kPowerShutDown ? OutcomeText::kShutDownRequested
                                                                 : OutcomeText::kRestartRequested;
        meaning.bResetKeys = true;
        meaning.bCloseConnection = true;
      }
      break;
    case kCommandNone:
      if (!bDone) {
        meaning = Failure(OutcomeText::kConnectFailed);
        meaning.bEnableConnectionBar = true;
      }
      break;
    default:
      break;
  }
  return meaning;
}

OutcomeMeaning MeanKeySequenceEnd(const KeySequenceOutcome& outcome) {
  OutcomeMeaning meaning;
  switch (outcome.end) {
    case KeySequenceEnd::kDone:
      meaning.text = OutcomeText::kTextSent;
      break;
    case KeySequenceEnd::kCancelled:
      meaning.text = OutcomeText::kTextCancelled;
      break;
    case KeySequenceEnd::kNoKeys:
      meaning = Failure(OutcomeText::kUntypable);
      break;
    case KeySequenceEnd::kFailed:
      meaning = MeanOutcome(outcome.nCommand, outcome.nResult, outcome.exchange, "", false);
      break;
  }
  return meaning;
}

OutcomeMeaning MeanWake(WakeCheck check, bool bSent) {
  switch (check) {
    case WakeCheck::kReady:
      break;
    case WakeCheck::kNoMacAddress:
      return Failure(OutcomeText::kNoMacAddress);
    case WakeCheck::kBadMacAddress:
      return Failure(OutcomeText::kBadMacAddress);
    case WakeCheck::kBadDestination:
      return Failure(OutcomeText::kBadWakeDestination);
  }
  if (!bSent) return Failure(OutcomeText::kWakeFailed);
  OutcomeMeaning meaning;
  meaning.text = OutcomeText::kWakeSent;
  return meaning;
}
