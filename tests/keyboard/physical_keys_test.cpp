// The keyboard filter's decisions: what each key message does, with and without a
// connection, with the server on this computer or elsewhere.
#include "keyboard/PhysicalKeys.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace keyboard
