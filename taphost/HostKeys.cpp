#include "taphost/HostKeys.h"

#include <algorithm>

namespace {

// Linux key codes that the rules name (input-event-codes.h).
constexpr int kEvdevLeftShift = 42;
constexpr int kEvdevRightShift = 54;
constexpr int kEvdevCapsLock = 58;
constexpr int kEvdevLeftCtrl = 29;
constexpr int kEvdevRightCtrl = 97;
constexpr int kEvdevLeftAlt = 56;
constexpr int kEvdevRightAlt = 100;
constexpr int kEvdevDelete = 111;
constexpr int kEvdevKeypadDot = 83;
constexpr int kEvdevSysRq = 99;

// In code order. The JIS keys where the X keycodes of the jp layout say: 半角/全角 TLDE,
// ^ AE12, yen AE13, @ AD11, [ AD12, ] BKSL, ; AC10, : AC11, \_ AB11.
const std::vector<HostKey> kKeys = {
    {0x08, 14, false},   // Backspace
    {0x09, 15, false},   // Tab
    {0x0D, 28, false},   // Enter
    {0x10, 42, false},   // Shift: left
    {0x11, 29, false},   // Ctrl: left
    {0x12, 56, false},   // Alt: left
    {0x13, 119, false},  // Pause
    {0x14, 58, false},   // CapsLock (英数)
    {0x1B, 1, false},    // Esc
    {0x1C, 92, false},   // 変換
    {0x1D, 94, false},   // 無変換
    {0x20, 57, false},   // Space
    {0x21, 104, true},   // PgUp
    {0x22, 109, true},   // PgDn
    {0x23, 107, true},   // End
    {0x24, 102, true},   // Home
    {0x25, 105, true},   // Left
    {0x26, 103, true},   // Up
    {0x27, 106, true},   // Right
    {0x28, 108, true},   // Down
    {0x2C, 99, true},    // PrintScreen (SysRq)
    {0x2D, 110, true},   // Ins
    {0x2E, 111, true},   // Del
    {0x30, 11, false},   // 0
    {0x31, 2, false},    // 1
    {0x32, 3, false},    // 2
    {0x33, 4, false},    // 3
    {0x34, 5, false},    // 4
    {0x35, 6, false},    // 5
    {0x36, 7, false},    // 6
    {0x37, 8, false},    // 7
    {0x38, 9, false},    // 8
    {0x39, 10, false},   // 9
    {0x41, 30, false},   // A
    {0x42, 48, false},   // B
    {0x43, 46, false},   // C
    {0x44, 32, false},   // D
    {0x45, 18, false},   // E
    {0x46, 33, false},   // F
    {0x47, 34, false},   // G
    {0x48, 35, false},   // H
    {0x49, 23, false},   // I
    {0x4A, 36, false},   // J
    {0x4B, 37, false},   // K
    {0x4C, 38, false},   // L
    {0x4D, 50, false},   // M
    {0x4E, 49, false},   // N
    {0x4F, 24, false},   // O
    {0x50, 25, false},   // P
    {0x51, 16, false},   // Q
    {0x52, 19, false},   // R
    {0x53, 31, false},   // S
    {0x54, 20, false},   // T
    {0x55, 22, false},   // U
    {0x56, 47, false},   // V
    {0x57, 17, false},   // W
    {0x58, 45, false},   // X
    {0x59, 21, false},   // Y
    {0x5A, 44, false},   // Z
    {0x5B, 125, true},   // Windows: left
    {0x5C, 126, true},   // Windows: right
    {0x5D, 127, true},   // Application (menu)
    {0x60, 82, false},   // keypad 0
    {0x61, 79, false},   // keypad 1
    {0x62, 80, false},   // keypad 2
    {0x63, 81, false},   // keypad 3
    {0x64, 75, false},   // keypad 4
    {0x65, 76, false},   // keypad 5
    {0x66, 77, false},   // keypad 6
    {0x67, 71, false},   // keypad 7
    {0x68, 72, false},   // keypad 8
    {0x69, 73, false},   // keypad 9
    {0x6A, 55, false},   // keypad *
    {0x6B, 78, false},   // keypad +
    {0x6D, 74, false},   // keypad -
    {0x6E, 83, false},   // keypad .
    {0x6F, 98, true},    // keypad /
    {0x70, 59, false},   // F1
    {0x71, 60, false},   // F2
    {0x72, 61, false},   // F3
    {0x73, 62, false},   // F4
    {0x74, 63, false},   // F5
    {0x75, 64, false},   // F6
    {0x76, 65, false},   // F7
    {0x77, 66, false},   // F8
    {0x78, 67, false},   // F9
    {0x79, 68, false},   // F10
    {0x7A, 87, false},   // F11
    {0x7B, 88, false},   // F12
    {0x90, 69, true},    // NumLock
    {0x91, 70, false},   // ScrollLock
    {0xA0, 42, false},   // Shift: left
    {0xA1, 54, false},   // Shift: right
    {0xA2, 29, false},   // Ctrl: left
    {0xA3, 97, true},    // Ctrl: right
    {0xA4, 56, false},   // Alt: left
    {0xA5, 100, true},   // Alt: right
    {0xBA, 40, false},   // : *
    {0xBB, 39, false},   // ; +
    {0xBC, 51, false},   // , <
    {0xBD, 12, false},   // - =
    {0xBE, 52, false},   // . >
    {0xBF, 53, false},   // / ?
    {0xC0, 26, false},   // @ `
    {0xDB, 27, false},   // [ {
    {0xDC, 124, false},  // yen |
    {0xDD, 43, false},   // ] }
    {0xDE, 13, false},   // ^ ~
    {0xE2, 89, false},   // \ _ (right of /)
    {0xF2, 93, false},   // カタカナ/ひらがな
    {0xF3, 41, false},   // 半角/全角
    {0xF4, 41, false},   // 半角/全角, as Windows names it in its other state
};

bool Holds(const std::vector<const HostKey*>& keys, int nEvdev1, int nEvdev2) {
  return std::any_of(keys.begin(), keys.end(), [=](const HostKey* pKey) {
    return pKey->nEvdev == nEvdev1 || pKey->nEvdev == nEvdev2;
  });
}

}  // namespace

const HostKey* FindHostKey(int nCode) {
  const auto it = std::lower_bound(kKeys.begin(), kKeys.end(), nCode,
                                   [](const HostKey& key, int n) { return key.nCode < n; });
  return it != kKeys.end() && it->nCode == nCode ? &*it : nullptr;
}

const std::vector<HostKey>& HostKeys() { return kKeys; }

std::vector<int> EvdevPressOrder(const std::vector<const HostKey*>& keys) {
  std::vector<int> order;
  if (Holds(keys, kEvdevCapsLock, kEvdevCapsLock) &&
      !Holds(keys, kEvdevLeftShift, kEvdevRightShift)) {
    order.push_back(kEvdevLeftShift);
  }
  for (const HostKey* pKey : keys) order.push_back(pKey->nEvdev);
  return order;
}

bool IsCtrlAltDel(const std::vector<const HostKey*>& keys) {
  return Holds(keys, kEvdevLeftCtrl, kEvdevRightCtrl) &&
         Holds(keys, kEvdevLeftAlt, kEvdevRightAlt) && Holds(keys, kEvdevDelete, kEvdevKeypadDot);
}

bool IsAltSysRq(const std::vector<const HostKey*>& keys) {
  return Holds(keys, kEvdevLeftAlt, kEvdevRightAlt) && Holds(keys, kEvdevSysRq, kEvdevSysRq);
}
