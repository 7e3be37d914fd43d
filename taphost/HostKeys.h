// The keys taphost presses: every key of the JIS keyboard by the virtual-key code that the
// protocol names it with, and where each one is on the other systems' keyboards. Keys are
// pressed by position, so that the computer's own layout gives the characters.
#pragma once

#include <vector>

struct HostKey {
  int nCode;       // virtual-key code, as a key-press request carries it
  int nEvdev;      // Linux key code (input-event-codes.h); the X keycode is this plus 8
  bool bExtended;  // SendInput needs KEYEVENTF_EXTENDEDKEY for it
};

// The key with this code, or null: a code that names no key of the keyboard.
const HostKey* FindHostKey(int nCode);

// Every key of the table, in code order.
const std::vector<HostKey>& HostKeys();

// The Linux key codes of a combination in the order they go down. CapsLock is pressed with
// Shift when the combination holds none: on a JIS keyboard the key alone is 英数, and Shift
// with it switches CapsLock (on other layouts Shift makes no difference to it).
std::vector<int> EvdevPressOrder(const std::vector<const HostKey*>& keys);

// Combinations that the system itself acts on when they come from a keyboard: Ctrl+Alt+Del
// (either Ctrl and Alt, with Del or the keypad's Del), and Alt with PrintScreen (SysRq on
// Linux).
bool IsCtrlAltDel(const std::vector<const HostKey*>& keys);
bool IsAltSysRq(const std::vector<const HostKey*>& keys);
