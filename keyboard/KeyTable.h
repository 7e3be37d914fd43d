// The on-screen keyboard as data: every key control of the main window with the code and
// kind it gets on a reset, the two meanings of the numeric keypad, and which on-screen key
// each physical key drives. No window code: the key members apply these rows.
#pragma once

#include <array>

namespace keyboard {

// What a click on a key does, and so the flags a reset gives it.
enum class KeyKind {
  kOrdinary,     // sends the pending combination with this key last
  kLock,         // like ordinary, then the lock-key states are fetched again
  kModifier,     // only latches (Shift, Ctrl, Alt)
  kWinModifier,  // latches, but sends at once when other keys are latched
  kNumpad,       // code and caption follow the remote NumLock state
  kCommand,      // no code; the click runs a request of its own
};

// A control's place in the dialog template, in dialog units.
struct DialogRect {
  int x;
  int y;
  int width;
  int height;
};

// The ASCII characters a key types on a JIS keyboard, alone and with Shift; 0 where it
// types none (Shift+0, the keys that type no character). Tab and the main Enter type '\t'
// and '\n'. The keys of the numeric keypad are left out: the main block types the same
// characters whatever the NumLock state.
struct TypedChars {
  char plain;
  char shifted;
};

struct KeyDef {
  int id;    // control id in the main window's template
  int code;  // virtual-key code after a reset (keypad: its NumLock-off code); 0: none
  KeyKind kind;
  int partner;  // key that shares this key's latched look; 0: none
  DialogRect place;
  TypedChars typed;
};

constexpr int kKeyCount = 104;
constexpr int kResetKeyCount = 90;
constexpr int kNumpadKeyCount = 11;

// All keys in template order (row by row, left to right).
const std::array<KeyDef, kKeyCount>& Keys();

// The key with this control id, or nullptr.
const KeyDef* FindKey(int id);

// The key that a click on this key acts on: the left key of the Shift and Ctrl pairs for
// either key of the pair, any other key itself.
int ActingKeyId(int id);

// Flags of a key of this kind after a reset.
bool SendsOnPress(KeyKind kind);
bool IsLockKey(KeyKind kind);

// The keys a full reset writes from the table, in the order it writes them: every key
// except the keypad and the command keys.
const std::array<int, kResetKeyCount>& ResetKeyIds();

// One meaning of a keypad key. A code of 0 means the key is disabled and does not send.
struct NumpadMode {
  int code;
  const char* caption;  // Shift-JIS text
};

struct NumpadKey {
  int id;
  NumpadMode on;   // NumLock on
  NumpadMode off;  // NumLock off
};

// The keypad keys in the order their NumLock state is applied.
const std::array<NumpadKey, kNumpadKeyCount>& NumpadKeys();

// The keypad key with this control id, or nullptr.
const NumpadKey* FindNumpadKey(int id);

// What the release of a physical key does.
enum class PhysicalAction {
  kPressKey,  // press the on-screen key; the message is consumed
  kLockKey,   // lock-key rule (CapsLock, NumLock); the message is passed on
  kShift,     // the Shift click handler, acting on the left Shift; consumed
  kCtrl,      // the Ctrl click handler, acting on the left Ctrl; consumed
};

struct PhysicalKey {
  int vk;      // virtual-key code as the system delivers it
  int key_id;  // on-screen key it drives
  PhysicalAction action;
};

// The map row for a physical key code, or nullptr when the key is not forwarded.
const PhysicalKey* FindPhysicalKey(int vk);

// Whether the key-down message of this code is swallowed so that the key acts only on its
// release. Tab and Enter have rules of their own and answer false, as do the lock keys.
bool IsConsumedOnKeyDown(int vk);

}  // namespace keyboard
