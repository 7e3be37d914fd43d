// What each end of a request means, for every command, result and way an exchange ends.
#include "remote/OutcomeMeaning.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Short names for the four ways an exchange can end, so that each row of the tables below fits on
// a few lines.
const ExchangeEnd kReplied = ExchangeEnd::kReplied;
const ExchangeEnd kNoReply = ExchangeEnd::kNoReply;
const ExchangeEnd kLost = ExchangeEnd::kLost;
const ExchangeEnd kUnreadable = ExchangeEnd::kUnreadable;

// One row of the table: the five inputs MeanOutcome takes, then every flag expected of its result
// except bLockStates, which the loop works out from command, result and end.
struct MeaningCase {
  const char* name;
  short command;
  // -1 stands where no result was read: no reply, a lost or unreadable exchange, or a result field
  // that was empty.
  int result;
  ExchangeEnd end;
  // Only read in these rows for commands 3 and 8; for command 8, "1\n" and "2" give the two power
  // texts and "3" gives kNone, so a trailing newline does not change which is meant.
  const char* payload;
  // With command 4, setting this makes bAskKeyState true when the exchange replied or went
  // unanswered, but not in the kLost or kUnreadable rows.
  bool lockKeyLast;
  // What it means.
  OutcomeText text;
  bool failure;
  bool resetKeys;
  bool close;
  bool enableBar;
  bool askKeyState;
};

// Command 5 stands for one with no meaning of its own: even a nonzero result gives kNone and every
// flag false.
TEST(MeanOutcome, EveryCommandResultAndEnd) {
  const OutcomeText kNone = OutcomeText::kNone;
  const MeaningCase cases[] = {
      // name, command, result, end, payload, lock key last:
      //   text, failure, reset keys, close, enable bar, ask key state
      {"authenticated", 0, 0, kReplied, "", false, kNone, false, false, false, false, false},
      {"authentication refused", 0, 1, kReplied, "", false, OutcomeText::kAuthenticationFailed,
       true, false, true, false, false},
      {"authentication unanswered", 0, -1, kNoReply, "", false, OutcomeText::kAuthenticationFailed,
       true, false, true, false, false},
      {"key states", 3, 0, kReplied, "10", false, kNone, false, false, false, false, false},
      {"key states refused", 3, 2, kReplied, "", false, OutcomeText::kKeyStateFailed, true, true,
       false, false, false},
      {"key states unanswered", 3, -1, kNoReply, "", false, OutcomeText::kKeyStateFailed, true,
       true, false, false, false},
      {"key press", 4, 0, kReplied, "", false, OutcomeText::kKeyNames, false, false, false, false,
       false},
      {"lock key press", 4, 0, kReplied, "", true, OutcomeText::kKeyNames, false, false, false,
       false, true},
      {"key press refused", 4, 1, kReplied, "", false, OutcomeText::kKeyPressRefused, true, false,
       false, false, false},
      {"lock key press refused", 4, 1, kReplied, "", true, OutcomeText::kKeyPressRefused, true,
       false, false, false, true},
      // A result field that is empty leaves the result at -1: refused all the same.
      {"key press with empty result", 4, -1, kReplied, "", false, OutcomeText::kKeyPressRefused,
       true, false, false, false, false},
      {"key press unanswered", 4, -1, kNoReply, "", true, OutcomeText::kKeyPressRefused, true,
       false, false, false, true},
      {"shutdown", 8, 0, kReplied, "1\n", false, OutcomeText::kShutDownRequested, false, true, true,
       false, false},
      {"restart", 8, 0, kReplied, "2", false, OutcomeText::kRestartRequested, false, true, true,
       false, false},
      {"power of another kind", 8, 0, kReplied, "3", false, kNone, false, false, false, false,
       false},
      {"power refused", 8, 1, kReplied, "1", false, OutcomeText::kPowerRefused, true, false, false,
       false, false},
      {"no connection", 9, -1, kNoReply, "", false, OutcomeText::kConnectFailed, true, false, false,
       true, false},
      {"unknown command", 5, 1, kReplied, "", false, kNone, false, false, false, false, false},
      // The server has gone: this side lets go, whatever the request was.
      {"lost in the authentication", 0, -1, kLost, "", false, OutcomeText::kConnectionLost, true,
       true, true, false, false},
      {"lost in a key press", 4, -1, kLost, "", true, OutcomeText::kConnectionLost, true, true,
       true, false, false},
      {"lost in a power request", 8, -1, kLost, "", false, OutcomeText::kConnectionLost, true, true,
       true, false, false},
      // No reply came, and no later reply can be trusted: the request fails and this side
      // closes.
      {"garbage for the key states", 3, -1, kUnreadable, "", false, OutcomeText::kKeyStateFailed,
       true, true, true, false, false},
      {"garbage for a key press", 4, -1, kUnreadable, "", true, OutcomeText::kKeyPressRefused, true,
       false, true, false, false},
      {"garbage for a power request", 8, -1, kUnreadable, "", false, OutcomeText::kPowerRefused,
       true, false, true, false, false},
  };
  for (const MeaningCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The same call serves every row; only the table says what each command number leads to.
    const OutcomeMeaning m = MeanOutcome(c.command, c.result, c.end, c.payload, c.lockKeyLast);
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.bFailure, c.failure);
    EXPECT_EQ(m.bResetKeys, c.resetKeys);
    EXPECT_EQ(m.bCloseConnection, c.close);
    EXPECT_EQ(m.bEnableConnectionBar, c.enableBar);
    EXPECT_EQ(m.bAskKeyState, c.askKeyState);
    // Lock states come only from a command 3 that was replied to with result 0, the one row kind
    // whose payload carries them.
    EXPECT_EQ(m.bLockStates, c.command == 3 && c.result == 0 && c.end == kReplied);
  }
}

// The first payload character gives one lock state and the second the other, each on only when it
// is '1'; a missing or other character is off and a trailing newline is ignored, so "x1" gives off
// and on, and "" gives both off.
TEST(MeanOutcome, KeyStateReplyGivesTheLockStates) {
  const struct {
    const char* payload;
    bool numLock;
    bool capsLock;
  } cases[] = {{"11", true, true}, {"10\n", true, false}, {"01", false, true},
               {"1", true, false}, {"", false, false},    {"x1", false, true}};
  for (const auto& c : cases) {
    const OutcomeMeaning m = MeanOutcome(3, 0, kReplied, c.payload, false);
    ASSERT_TRUE(m.bLockStates) << c.payload;
    EXPECT_EQ(m.locks.bNumLockOn, c.numLock) << c.payload;
    EXPECT_EQ(m.locks.bCapsLockOn, c.capsLock) << c.payload;
  }
}

// kDone and kCancelled give their own texts without failure, and kNoKeys fails even after a
// replied command 3; kFailed takes its meaning from the command, result and exchange, matching the
// MeanOutcome rows, so "garbled" refuses the key press and closes, and "no connection" does not
// close.
TEST(MeanKeySequenceEnd, EndsOfARunOfKeys) {
  struct Case {
    const char* name;
    KeySequenceEnd end;
    short command;
    int result;
    ExchangeEnd exchange;
    OutcomeText text;
    bool failure;
    bool close;
  };
  const Case cases[] = {
      {"done", KeySequenceEnd::kDone, 4, 0, kReplied, OutcomeText::kTextSent, false, false},
      {"cancelled", KeySequenceEnd::kCancelled, 4, 0, kReplied, OutcomeText::kTextCancelled, false,
       false},
      {"no keys", KeySequenceEnd::kNoKeys, 3, 0, kReplied, OutcomeText::kUntypable, true, false},
      {"key refused", KeySequenceEnd::kFailed, 4, 1, kReplied, OutcomeText::kKeyPressRefused, true,
       false},
      {"lost", KeySequenceEnd::kFailed, 4, -1, kLost, OutcomeText::kConnectionLost, true, true},
      {"garbled", KeySequenceEnd::kFailed, 4, -1, kUnreadable, OutcomeText::kKeyPressRefused, true,
       true},
      {"no connection", KeySequenceEnd::kFailed, 9, -1, kNoReply, OutcomeText::kConnectFailed, true,
       false},
      {"authentication refused", KeySequenceEnd::kFailed, 0, 1, kReplied,
       OutcomeText::kAuthenticationFailed, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only these four fields are set; the rest keep their defaults, so MeanKeySequenceEnd must not
    // depend on them for these rows.
    KeySequenceOutcome outcome;
    outcome.end = c.end;
    outcome.nCommand = c.command;
    outcome.nResult = c.result;
    outcome.exchange = c.exchange;
    const OutcomeMeaning m = MeanKeySequenceEnd(outcome);
    EXPECT_EQ(m.text, c.text);
    EXPECT_EQ(m.bFailure, c.failure);
    EXPECT_EQ(m.bCloseConnection, c.close);
  }
}

// Only kReady with the packet sent is no failure; a failed check wins whatever the send flag says.
TEST(MeanWake, SentOrWhyNot) {
  struct Case {
    WakeCheck check;
    bool sent;
    OutcomeText text;
    bool failure;
  };
  const Case cases[] = {
      {WakeCheck::kReady, true, OutcomeText::kWakeSent, false},
      {WakeCheck::kReady, false, OutcomeText::kWakeFailed, true},
      {WakeCheck::kNoMacAddress, false, OutcomeText::kNoMacAddress, true},
      {WakeCheck::kBadMacAddress, false, OutcomeText::kBadMacAddress, true},
      {WakeCheck::kBadDestination, false, OutcomeText::kBadWakeDestination, true},
  };
  for (const Case& c : cases) {
    const OutcomeMeaning m = MeanWake(c.check, c.sent);
    EXPECT_EQ(m.text, c.text) << static_cast<int>(c.check);
    EXPECT_EQ(m.bFailure, c.failure) << static_cast<int>(c.check);
    // No wake outcome touches the connection or the keys.
    EXPECT_FALSE(m.bCloseConnection);
    EXPECT_FALSE(m.bResetKeys);
  }
}

TEST(OutcomeTexts, StatusLineTextsAndTheirCountedAndAnnotatedForms) {
  // The texts are compared byte for byte, the full stop included, since the counted and annotated
  // forms below are built from them.
  EXPECT_STREQ(OutcomeTextOf(OutcomeText::kKeyPressRefused), "キー押下操作を拒否されました。");
  EXPECT_STREQ(OutcomeTextOf(OutcomeText::kConnectionLost), "接続先との通信が切れました。");
  EXPECT_STREQ(OutcomeTextOf(OutcomeText::kNone), "");
  // CountedText drops the closing "。" and appends the count, the total and the unit in full-width
  // parentheses: 12, 40 and "文字" give "（12 / 40 文字）".
  EXPECT_EQ(CountedText(OutcomeTextOf(OutcomeText::kKeyPressRefused), 12, 40, "文字"),
            "キー押下操作を拒否されました（12 / 40 文字）");
  EXPECT_EQ(CountedText(OutcomeTextOf(OutcomeText::kTextSent), 40, 40, "文字"),
            "送信しました（40 / 40 文字）");
  // AnnotatedText drops the closing "。" and puts the note in full-width parentheses; an empty note
  // leaves the text without its full stop and adds no parentheses.
  EXPECT_EQ(AnnotatedText(OutcomeTextOf(OutcomeText::kAuthenticationFailed), "接続先 3"),
            "操作許可の認証に失敗しました（接続先 3）");
  EXPECT_EQ(AnnotatedText(OutcomeTextOf(OutcomeText::kKeyStateFailed), ""),
            "キー状態の取得に失敗しました");
  // The position is a 1-based count of characters, followed by the character itself in corner
  // brackets.
  EXPECT_EQ(UntypableText(3, "あ"), "送信できない文字があります: 3文字目の「あ」");
  // Every text but the two that show nothing of the table's own has words.
  for (int n = static_cast<int>(OutcomeText::kConnectFailed);
       n <= static_cast<int>(OutcomeText::kWakeFailed); ++n) {
    // Every integer value from kConnectFailed to kWakeFailed is cast and checked, so any
    // enumerator placed between those two must have a non-empty text.
    EXPECT_STRNE(OutcomeTextOf(static_cast<OutcomeText>(n)), "") << n;
  }
}

}  // namespace
