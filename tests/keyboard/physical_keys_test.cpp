// The keyboard filter's decisions: what each key message does, with and without a
// connection, with the server on this computer or elsewhere; and which releases act, by
// the presses the window saw.
#include "keyboard/PhysicalKeys.h"

#include <gtest/gtest.h>

#include <vector>

#include "resources/resource.h"

namespace keyboard {
namespace {

const int kVkTab = 0x09;
const int kVkReturn = 0x0D;
const int kVkShift = 0x10;
const int kVkCtrl = 0x11;
const int kVkAlt = 0x12;
const int kVkCapsLock = 0x14;
const int kVkEscape = 0x1B;
const int kVkSpace = 0x20;
const int kVkHome = 0x24;
const int kVkF2 = 0x71;
const int kVkF10 = 0x79;
const int kVkNumLock = 0x90;
const int kVkNumpad7 = 0x67;
const int kVkLeftWin = 0x5B;
const int kVkOemCopy = 0xF2;

struct Case {
  const char* name;
  KeyMessage message;
  int vk;
  bool connected;
  bool serverIsLocal;
  bool consume;
  PhysicalAct act;
  int keyId;
};

TEST(PhysicalKeys, EachMessageIsConsumedOrPassedOnAndMayActOnAKey) {
  const Case cases[] = {
      // Key down: keys act on their release, so their key-down is swallowed.
      {"TabMovesTheFocus", KeyMessage::kKeyDown, kVkTab, false, false, false, PhysicalAct::kNone,
       0},
      {"TabStaysWhileConnected", KeyMessage::kKeyDown, kVkTab, true, false, true,
       PhysicalAct::kNone, 0},
      {"EnterWorksTheBar", KeyMessage::kKeyDown, kVkReturn, false, false, true, PhysicalAct::kEnter,
       0},
      {"EnterWorksTheBarConnected", KeyMessage::kKeyDown, kVkReturn, true, false, true,
       PhysicalAct::kEnter, 0},
      {"EscapeDownSwallowed", KeyMessage::kKeyDown, kVkEscape, false, false, true,
       PhysicalAct::kNone, 0},
      {"SpaceDownSwallowed", KeyMessage::kKeyDown, kVkSpace, false, false, true, PhysicalAct::kNone,
       0},
      {"LetterDownSwallowed", KeyMessage::kKeyDown, 'A', true, false, true, PhysicalAct::kNone, 0},
      {"CapsLockDownPassed", KeyMessage::kKeyDown, kVkCapsLock, true, false, false,
       PhysicalAct::kNone, 0},
      {"UnmappedDownPassed", KeyMessage::kKeyDown, 0xAD, true, false, false, PhysicalAct::kNone, 0},
      // Key up: the mapped keys press their on-screen key.
      {"LetterUpPresses", KeyMessage::kKeyUp, 'A', true, false, true, PhysicalAct::kPress,
       IDC_KEY_A},
      {"EscapeUpPresses", KeyMessage::kKeyUp, kVkEscape, false, false, true, PhysicalAct::kPress,
       IDC_KEY_ESC},
      {"EnterUpPressesTheMainEnter", KeyMessage::kKeyUp, kVkReturn, true, false, true,
       PhysicalAct::kPress, IDC_KEY_ENTER},
      {"TabUpPressesTheMainTab", KeyMessage::kKeyUp, kVkTab, true, false, true, PhysicalAct::kPress,
       IDC_KEY_TAB},
      {"HomeUpPressesKeypadSeven", KeyMessage::kKeyUp, kVkHome, true, false, true,
       PhysicalAct::kPress, IDC_KEY_NUM_7},
      {"NumpadSevenUpLikewise", KeyMessage::kKeyUp, kVkNumpad7, true, false, true,
       PhysicalAct::kPress, IDC_KEY_NUM_7},
      {"F2UpPressesTheKeyThatSendsF3", KeyMessage::kKeyUp, kVkOemCopy, true, false, true,
       PhysicalAct::kPress, IDC_KEY_HANKAKU},
      {"WinKeyUpPresses", KeyMessage::kKeyUp, kVkLeftWin, true, false, true, PhysicalAct::kPress,
       IDC_KEY_WIN},
      {"ShiftUpClicksTheLeftShift", KeyMessage::kKeyUp, kVkShift, true, false, true,
       PhysicalAct::kClick, IDC_KEY_LSHIFT},
      {"CtrlUpClicksTheLeftCtrl", KeyMessage::kKeyUp, kVkCtrl, true, false, true,
       PhysicalAct::kClick, IDC_KEY_LCTRL},
      {"UnmappedUpPassed", KeyMessage::kKeyUp, 0xAD, true, false, false, PhysicalAct::kNone, 0},
      // The lock keys are passed on; a remote server gets them pressed, a server on this
      // computer only reports its states again.
      {"CapsLockUpRemote", KeyMessage::kKeyUp, kVkCapsLock, true, false, false, PhysicalAct::kPress,
       IDC_KEY_CAPSLOCK},
      {"CapsLockUpLocal", KeyMessage::kKeyUp, kVkCapsLock, true, true, false,
       PhysicalAct::kRefreshKeyState, IDC_KEY_CAPSLOCK},
      {"NumLockUpRemote", KeyMessage::kKeyUp, kVkNumLock, true, false, false, PhysicalAct::kPress,
       IDC_KEY_NUMLOCK},
      {"NumLockUpLocal", KeyMessage::kKeyUp, kVkNumLock, true, true, false,
       PhysicalAct::kRefreshKeyState, IDC_KEY_NUMLOCK},
      // System keys: Alt opens no menu and toggles the on-screen Alt; F10 and keys held
      // with Alt are never forwarded.
      {"AltDownSwallowed", KeyMessage::kSysKeyDown, kVkAlt, true, false, true, PhysicalAct::kNone,
       0},
      {"AltUpClicksAlt", KeyMessage::kSysKeyUp, kVkAlt, false, false, true, PhysicalAct::kClick,
       IDC_KEY_ALT},
      {"F10DownPassed", KeyMessage::kSysKeyDown, kVkF10, true, false, false, PhysicalAct::kNone, 0},
      {"LetterWithAltUpPassed", KeyMessage::kSysKeyUp, 'A', true, false, false, PhysicalAct::kNone,
       0},
      {"F2UpWithAltPassed", KeyMessage::kSysKeyUp, kVkF2, true, false, false, PhysicalAct::kNone,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PhysicalDecision d = DecidePhysicalKey(c.message, c.vk, c.connected, c.serverIsLocal);
    EXPECT_EQ(d.consume, c.consume);
    EXPECT_EQ(d.act, c.act);
    if (c.act == PhysicalAct::kClick || c.act == PhysicalAct::kPress) {
      EXPECT_EQ(d.key_id, c.keyId);
    }
  }
}

// One message to the filter, or (forget) the window losing the keyboard.
struct Step {
  KeyMessage message;
  int vk;
  bool ownWindow;
  bool forget;
};

Step Down(int vk) { return {KeyMessage::kKeyDown, vk, true, false}; }
Step Up(int vk) { return {KeyMessage::kKeyUp, vk, true, false}; }
Step SysDown(int vk) { return {KeyMessage::kSysKeyDown, vk, true, false}; }
Step SysUp(int vk) { return {KeyMessage::kSysKeyUp, vk, true, false}; }
Step DownElsewhere(int vk) { return {KeyMessage::kKeyDown, vk, false, false}; }
Step Forget() { return {KeyMessage::kKeyDown, 0, true, true}; }

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
  // The acts of the releases among the steps, in order (the key-downs act as the table
  // above says).
  std::vector<PhysicalAct> releaseActs;
};

TEST(PhysicalKeys, AReleaseActsOnlyAfterAPressTheWindowSaw) {
  const PhysicalAct kNone = PhysicalAct::kNone;
  const PhysicalAct kPress = PhysicalAct::kPress;
  const PhysicalAct kClick = PhysicalAct::kClick;
  const SequenceCase cases[] = {
      {"PressAndRelease", {Down('A'), Up('A')}, {kPress}},
      {"ReleaseAlone", {Up('A'), Up(kVkEscape), Up(kVkReturn)}, {kNone, kNone, kNone}},
      {"ModifiersReleasedAlone",
       {Up(kVkShift), Up(kVkCtrl), SysUp(kVkAlt), Up(kVkLeftWin)},
       {kNone, kNone, kNone, kNone}},
      {"LockKeysReleasedAlone", {Up(kVkCapsLock), Up(kVkNumLock)}, {kNone, kNone}},
      {"PressedInAnotherWindow", {DownElsewhere(kVkEscape), Up(kVkEscape)}, {kNone}},
      {"ForgottenWhenTheKeyboardWentElsewhere",
       {Down(kVkShift), Down('A'), Forget(), Up('A'), Up(kVkShift)},
       {kNone, kNone}},
      {"PressedAgainAfterForgetting", {Down('A'), Forget(), Down('A'), Up('A')}, {kPress}},
      {"OneReleaseActsOnce", {Down('A'), Up('A'), Up('A')}, {kPress, kNone}},
      {"KeyRepeatActsOnce", {Down('S'), Down('S'), Down('S'), Up('S')}, {kPress}},
      // Keys act in the order of their releases.
      {"ShiftHeldOverALetter",
       {Down(kVkShift), Down('A'), Up('A'), Up(kVkShift)},
       {kPress, kClick}},
      // Keys pressed while Alt is held come as system keys, and may be released after it.
      {"CtrlPressedUnderAlt",
       {SysDown(kVkAlt), SysDown(kVkCtrl), SysUp(kVkAlt), Up(kVkCtrl)},
       {kClick, kClick}},
      {"CodesBeyondTheTable", {Down(-1), Up(-1), Down(256), Up(256)}, {kNone, kNone}},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicalKeyFilter filter;
    std::vector<PhysicalAct> releaseActs;
    for (const Step& step : c.steps) {
      if (step.forget) {
        filter.ForgetPresses();
        continue;
      }
      const PhysicalDecision d = filter.Decide(step.message, step.vk, step.ownWindow, true, false);
      const PhysicalDecision plain = DecidePhysicalKey(step.message, step.vk, true, false);
      // Whether the dialog sees the message never depends on the presses seen.
      EXPECT_EQ(d.consume, plain.consume) << step.vk;
      if (step.message == KeyMessage::kKeyUp || step.message == KeyMessage::kSysKeyUp) {
        releaseActs.push_back(d.act);
        if (d.act != PhysicalAct::kNone) {
          EXPECT_EQ(d.key_id, plain.key_id);
        }
      } else {
        EXPECT_EQ(d.act, plain.act) << step.vk;
      }
    }
    EXPECT_EQ(releaseActs, c.releaseActs);
  }
}

}  // namespace
}  // namespace keyboard
