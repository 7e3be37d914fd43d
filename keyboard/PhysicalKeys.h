// What the main window's keyboard filter does with a physical key: the keyboard never
// operates the dialog in the usual way (Enter and Escape do not end it, Space clicks no
// button, Alt opens no menu), and when the settings permit it each key released after a
// press that the window saw clicks its on-screen key. No window code: the window carries
// the decision out.
#pragma once

#include <bitset>
#include <cstddef>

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

// The filter of one window, which remembers the keys it saw go down: a key acts on its
// release only when its press came to this window too. The release of a key pressed
// elsewhere (in a dialog that the press closed, a message box, another program) consumes
// or passes on its message as any release does, and does nothing more.
class PhysicalKeyFilter {
 public:
  // DecidePhysicalKey's decision. A key-down of a window of this filter (ownWindow)
  // marks the key; a key-up acts only on a marked key, and unmarks it.
  PhysicalDecision Decide(KeyMessage message, int vk, bool ownWindow, bool connected,
                          bool serverIsLocal);
  // Forgets every press seen: the window has lost the keyboard, so the releases of the keys
  // held now go elsewhere.
  void ForgetPresses();
  // Forgets the press of vk: the window used it for itself (Enter on the connection bar),
  // so its release is no key for the remote computer.
  void ForgetPress(int vk);

 private:
  std::bitset<256> m_pressed;  // by virtual-key code
};

}  // namespace keyboard
