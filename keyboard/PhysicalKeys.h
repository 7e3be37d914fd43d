// What the main window's keyboard filter does with a physical key: the keyboard never
// operates the dialog in the usual way (Enter and Escape do not end it, Space clicks no
// button, Alt opens no menu), and when the settings permit it each released key clicks its
// on-screen key. No window code: the window carries the decision out.
#pragma once

namespace keyboard {

// The keyboard messages the filter looks at; every other message is passed on.
enum class KeyMessage { kKeyDown, kKeyUp, kSysKeyDown, kSysKeyUp };

// What the filter does besides consuming or passing on the message.
enum class PhysicalAct {
  kNone,
  kEnter,            // Enter works the connection bar, whatever the settings
  kClick,            // permitted only: the click handler of key_id (Shift, Ctrl, Alt)
  kPress,            // permitted only: a press of key_id
  kRefreshKeyState,  // permitted only: a key-state query in place of the lock key's press
};

struct PhysicalDecision {
  bool consume;  // the dialog never sees the message
  PhysicalAct act;
  int key_id;  // the on-screen key of kClick and kPress
};

// The decision for a message of the key vk. While connected Tab keeps the focus where it
// is; a lock key, when the server is this computer, only asks for the key states again,
// since that computer's lock keys are this one's.
PhysicalDecision DecidePhysicalKey(KeyMessage message, int vk, bool connected, bool serverIsLocal);

}  // namespace keyboard
