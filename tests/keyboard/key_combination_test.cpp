// The latched combination: which clicks latch, which send, the payload it makes and the
// names the status line shows, over the keys of the key table.
#include "keyboard/KeyCombination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "keyboard/KeyTable.h"
#include "resources/resource.h"

namespace keyboard {
namespace {

// The keys as the main window holds them after a reset, and what it does with a step: a
// latched key keeps its latched flag until the combination is sent and released.
class Keyboard {
 public:
  // Gives every table key the state a reset leaves: its id and code, unlatched, with the third
  // flag false only for command keys and the send and lock flags taken from its kind;
  // CommandKeyIsNoKey shows a click on a command key adds nothing.
  Keyboard() {
    for (const KeyDef& def : Keys()) {
      m_keys[def.id] = {def.id,
                        def.code,
                        def.kind != KeyKind::kCommand,
                        false,
                        SendsOnPress(def.kind),
                        IsLockKey(def.kind)};
    }
  }

  // Clicks the key; returns the payload sent, or "" when the click sent nothing.
  std::string Click(int id) {
    // at() throws for an id that is not in the table, so a case naming a spacer fails instead of
    // clicking nothing.
    PressedKey& key = m_keys.at(id);
    const PressStep step = m_combination.Press(key);
    // The latched mark is what makes a second Shift click do nothing, since Press refuses a
    // latched key unless it is the Windows key.
    if (step.latch) key.latched = true;
    if (!step.send) return "";
    char szPayload[512];
    // Option 0 gives the ",0,0" tail of every expected payload; 512 bytes holds the 217-character
    // request of all keys latched at once.
    m_combination.FormatRequest(0, szPayload, sizeof(szPayload));
    Release();
    return szPayload;
  }

  void Release() {
    // Flags are cleared before Clear, because IdAt has nothing to read once the combination is
    // empty; a key taken out with Remove keeps its flag.
    for (std::size_t i = 0; i < m_combination.Size(); ++i) {
      m_keys.at(m_combination.IdAt(i)).latched = false;
    }
    m_combination.Clear();
  }

  PressedKey& Key(int id) { return m_keys.at(id); }
  KeyCombination& Combination() { return m_combination; }

 private:
  std::map<int, PressedKey> m_keys;
  KeyCombination m_combination;
};

// A payload is each code as two hex digits in click order, then ",0," and the option: Shift then A
// gives 10 and 41, so "1041,0,0".
TEST(KeyCombination, ClicksLatchModifiersAndSendTheCombinationInClickOrder) {
  struct Case {
    const char* name;
    std::vector<int> clicks;
    std::vector<std::string> sent;  // the payload of each click, "" for none
  };
  // A lone Windows key latches, and a second click of the latched key sends it alone as "5B";
  // after Ctrl it sends at once as "115B".
  const Case cases[] = {
      {"LetterAlone", {IDC_KEY_A}, {"41,0,0"}},
      {"ShiftThenLetter", {IDC_KEY_LSHIFT, IDC_KEY_A}, {"", "1041,0,0"}},
      {"CtrlAltDel", {IDC_KEY_LCTRL, IDC_KEY_ALT, IDC_KEY_DEL}, {"", "", "11122E,0,0"}},
      {"ShiftClickedAgainIsIgnored",
       {IDC_KEY_LSHIFT, IDC_KEY_LSHIFT, IDC_KEY_A},
       {"", "", "1041,0,0"}},
      {"WinKeyAloneLatches", {IDC_KEY_WIN}, {""}},
      {"WinKeyTwiceSendsIt", {IDC_KEY_WIN, IDC_KEY_WIN}, {"", "5B,0,0"}},
      {"WinKeyAfterOthersSendsAtOnce", {IDC_KEY_LCTRL, IDC_KEY_WIN}, {"", "115B,0,0"}},
      {"ModifiersAfterTheWinKey", {IDC_KEY_WIN, IDC_KEY_LCTRL, IDC_KEY_R}, {"", "", "5B1152,0,0"}},
      {"ModifiersInClickOrder",
       {IDC_KEY_ALT, IDC_KEY_LSHIFT, IDC_KEY_LCTRL, IDC_KEY_SPACE},
       {"", "", "", "12101120,0,0"}},
      {"LockKeySends", {IDC_KEY_CAPSLOCK}, {"14,0,0"}},
      {"KeypadInItsResetMeaning", {IDC_KEY_NUM_7}, {"24,0,0"}},
      {"DisabledKeyIsIgnored", {IDC_KEY_LSHIFT, IDC_KEY_NUM_5, IDC_KEY_A}, {"", "", "1041,0,0"}},
      {"CommandKeyIsNoKey", {IDC_KEY_STATE_REFRESH, IDC_KEY_A}, {"", "41,0,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keyboard keyboard;
    // With NumLock off keypad 5 has code 0 and an empty caption, so it is disabled here; a click
    // on it must neither latch nor send.
    keyboard.Key(IDC_KEY_NUM_5).enabled = false;  // NumLock off
    std::vector<std::string> sent;
    for (int id : c.clicks) sent.push_back(keyboard.Click(id));
    EXPECT_EQ(sent, c.sent);
  }
}

// The window acts on accepted, latch and send: Shift latches without sending, a latched Shift is
// refused outright, and a latched Windows key is accepted and sends without being added again.
TEST(KeyCombination, StepsSayWhatTheWindowShows) {
  KeyCombination combination;
  const PressedKey shift = {IDC_KEY_LSHIFT, 0x10, true, false, false, false};
  PressStep step = combination.Press(shift);
  EXPECT_TRUE(step.accepted && step.latch && !step.send);
  PressedKey latchedShift = shift;
  latchedShift.latched = true;
  step = combination.Press(latchedShift);
  EXPECT_FALSE(step.accepted || step.latch || step.send) << "a latched Shift does nothing";
  const PressedKey win = {IDC_KEY_WIN, 0x5B, true, true, false, false};
  step = combination.Press(win);
  EXPECT_TRUE(step.accepted && !step.latch && step.send) << "a latched Windows key sends";
  EXPECT_EQ(combination.Size(), 1u) << "and is not added twice";
  const PressedKey disabled = {IDC_KEY_NUM_5, 0, false, false, false, false};
  step = combination.Press(disabled);
  EXPECT_FALSE(step.accepted || step.latch || step.send);
  EXPECT_EQ(combination.Size(), 1u);
}

TEST(KeyCombination, RemoveTakesOutTheFirstEntryOfTheKeyOnly) {
  Keyboard keyboard;
  keyboard.Click(IDC_KEY_LSHIFT);
  keyboard.Click(IDC_KEY_LCTRL);
  keyboard.Click(IDC_KEY_ALT);
  KeyCombination& combination = keyboard.Combination();
  // Remove drops the Ctrl entry and keeps the others in order; removing A, which was never
  // pressed, changes nothing.
  combination.Remove(IDC_KEY_LCTRL);
  combination.Remove(IDC_KEY_A);
  ASSERT_EQ(combination.Size(), 2u);
  EXPECT_EQ(combination.IdAt(0), IDC_KEY_LSHIFT);
  EXPECT_EQ(combination.IdAt(1), IDC_KEY_ALT);
  // The send then carries Shift 10, Alt 12 and A 41.
  keyboard.Key(IDC_KEY_LCTRL).latched = false;
  EXPECT_EQ(keyboard.Click(IDC_KEY_A), "101241,0,0");
}

// Only the last key decides: CapsLock followed by A gives false, as does an empty combination.
TEST(KeyCombination, OnlyTheLastKeySaysWhetherALockKeyWasSent) {
  struct Case {
    std::vector<int> keys;
    bool lockKeyLast;
  };
  const Case cases[] = {
      {{}, false},
      {{IDC_KEY_LSHIFT, IDC_KEY_A}, false},
      {{IDC_KEY_LSHIFT, IDC_KEY_CAPSLOCK}, true},
      {{IDC_KEY_CAPSLOCK, IDC_KEY_A}, false},
      {{IDC_KEY_NUMLOCK}, true},
  };
  for (const Case& c : cases) {
    KeyCombination combination;
    for (int id : c.keys) {
      const KeyDef* pDef = FindKey(id);
      combination.Press({id, pDef->code, true, false, false, IsLockKey(pDef->kind)});
    }
    EXPECT_EQ(combination.LastIsLockKey(), c.lockKeyLast) << c.keys.size();
  }
}

// The cap counts the terminator: the 8 characters of "1041,0,0" need 9, a cap of 8 drops the last
// digit and a cap of 1 leaves an empty string. The '#' fill shows that nothing is written at or
// past the cap, and the option prints signed.
TEST(KeyCombination, RequestEndsWithThePressOptionAndIsCutToItsBuffer) {
  KeyCombination combination;
  combination.Press({IDC_KEY_LSHIFT, 0x10, true, false, false, false});
  combination.Press({IDC_KEY_A, 0x41, true, false, true, false});
  struct Case {
    short option;
    std::size_t cap;
    const char* expected;
  };
  const Case cases[] = {
      {0, 32, "1041,0,0"}, {7, 32, "1041,0,7"}, {-1, 32, "1041,0,-1"},
      {0, 9, "1041,0,0"},  {0, 8, "1041,0,"},   {0, 3, "10"},
      {0, 1, ""},
  };
  for (const Case& c : cases) {
    char sz[40];
    std::fill(std::begin(sz), std::end(sz), '#');
    combination.FormatRequest(c.option, sz, c.cap);
    EXPECT_STREQ(sz, c.expected) << c.option << " " << c.cap;
    for (std::size_t i = c.cap; i < sizeof(sz); ++i) ASSERT_EQ(sz[i], '#') << c.cap;
  }
}

// Code 0xFF on every key and the smallest short option give the longest request: two digits per
// key plus ",0,-32768".
TEST(KeyCombination, EveryKeyLatchedAtOnceStillFitsTheRequest) {
  KeyCombination combination;
  for (const KeyDef& def : Keys()) combination.Press({def.id, 0xFF, true, false, false, false});
  char sz[512];
  combination.FormatRequest(-32768, sz, sizeof(sz));
  EXPECT_EQ(std::string(sz), std::string(2 * Keys().size(), 'F') + ",0,-32768");
}

// After Shift a key is named by its shifted character, so the 0xBD key reads "=", while CapsLock
// keeps its own name.
TEST(KeyCombination, NamesJoinedByPlusAndShiftedAfterShift) {
  struct Case {
    std::vector<int> keys;
    const char* expected;
  };
  const Case cases[] = {
      {{IDC_KEY_A}, "A"},
      {{IDC_KEY_LSHIFT, IDC_KEY_A}, "Shift+A"},
      {{IDC_KEY_LSHIFT, IDC_KEY_MINUS}, "Shift+="},
      {{IDC_KEY_LCTRL, IDC_KEY_ALT, IDC_KEY_DEL}, "Ctrl+Alt+Del"},
      {{IDC_KEY_LSHIFT, IDC_KEY_CAPSLOCK}, "Shift+CapsLock"},
  };
  for (const Case& c : cases) {
    KeyCombination combination;
    for (int id : c.keys) combination.Press({id, FindKey(id)->code, true, false, false, false});
    char sz[64] = "stale";
    combination.FormatNames(sz, sizeof(sz));
    EXPECT_STREQ(sz, c.expected);
  }
  KeyCombination empty;
  char sz[8] = "stale";
  empty.FormatNames(sz, sizeof(sz));
  EXPECT_STREQ(sz, "stale") << "no key leaves the text as it was";
}

}  // namespace
}  // namespace keyboard
