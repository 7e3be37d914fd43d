#include "keyboard/KeyTable.h"

#include <algorithm>

#include "resources/resource.h"

namespace keyboard {
namespace {

constexpr std::array<KeyDef, kKeyCount> kKeys = {{
    {IDC_KEY_ESC, 0x1B, KeyKind::kOrdinary, 0, {5, 24, 28, 12}, {}},                 // VK_ESCAPE
    {IDC_KEY_F1, 0x70, KeyKind::kOrdinary, 0, {34, 24, 28, 12}, {}},                 // VK_F1
    {IDC_KEY_F2, 0x71, KeyKind::kOrdinary, 0, {62, 24, 28, 12}, {}},                 // VK_F2
    {IDC_KEY_F3, 0x72, KeyKind::kOrdinary, 0, {90, 24, 28, 12}, {}},                 // VK_F3
    {IDC_KEY_F4, 0x73, KeyKind::kOrdinary, 0, {118, 24, 28, 12}, {}},                // VK_F4
    {IDC_KEY_F5, 0x74, KeyKind::kOrdinary, 0, {148, 24, 28, 12}, {}},                // VK_F5
    {IDC_KEY_F6, 0x75, KeyKind::kOrdinary, 0, {176, 24, 28, 12}, {}},                // VK_F6
    {IDC_KEY_F7, 0x76, KeyKind::kOrdinary, 0, {204, 24, 28, 12}, {}},                // VK_F7
    {IDC_KEY_F8, 0x77, KeyKind::kOrdinary, 0, {232, 24, 28, 12}, {}},                // VK_F8
    {IDC_KEY_F9, 0x78, KeyKind::kOrdinary, 0, {262, 24, 28, 12}, {}},                // VK_F9
    {IDC_KEY_F10, 0x79, KeyKind::kOrdinary, 0, {290, 24, 28, 12}, {}},               // VK_F10
    {IDC_KEY_F11, 0x7A, KeyKind::kOrdinary, 0, {318, 24, 28, 12}, {}},               // VK_F11
    {IDC_KEY_F12, 0x7B, KeyKind::kOrdinary, 0, {346, 24, 28, 12}, {}},               // VK_F12
    {IDC_KEY_PRTSC, 0x2C, KeyKind::kOrdinary, 0, {377, 24, 28, 12}, {}},             // VK_SNAPSHOT
    {IDC_KEY_INS, 0x2D, KeyKind::kOrdinary, 0, {408, 24, 23, 12}, {}},               // VK_INSERT
    {IDC_KEY_DEL, 0x2E, KeyKind::kOrdinary, 0, {431, 24, 23, 12}, {}},               // VK_DELETE
    {IDC_KEY_NUMLOCK, 0x90, KeyKind::kLock, 0, {458, 24, 56, 12}, {}},               // VK_NUMLOCK
    {IDC_KEY_STATE_REFRESH, 0x00, KeyKind::kCommand, 0, {514, 24, 56, 12}, {}},      // none
    {IDC_KEY_HANKAKU, 0xF3, KeyKind::kOrdinary, 0, {5, 38, 57, 21}, {}},             // VK_OEM_AUTO
    {IDC_KEY_1, 0x31, KeyKind::kOrdinary, 0, {62, 38, 28, 21}, {'1', '!'}},          // '1'
    {IDC_KEY_2, 0x32, KeyKind::kOrdinary, 0, {90, 38, 28, 21}, {'2', '"'}},          // '2'
    {IDC_KEY_3, 0x33, KeyKind::kOrdinary, 0, {118, 38, 28, 21}, {'3', '#'}},         // '3'
    {IDC_KEY_4, 0x34, KeyKind::kOrdinary, 0, {146, 38, 28, 21}, {'4', '$'}},         // '4'
    {IDC_KEY_5, 0x35, KeyKind::kOrdinary, 0, {174, 38, 28, 21}, {'5', '%'}},         // '5'
    {IDC_KEY_6, 0x36, KeyKind::kOrdinary, 0, {202, 38, 28, 21}, {'6', '&'}},         // '6'
    {IDC_KEY_7, 0x37, KeyKind::kOrdinary, 0, {230, 38, 28, 21}, {'7', '\''}},        // '7'
    {IDC_KEY_8, 0x38, KeyKind::kOrdinary, 0, {258, 38, 28, 21}, {'8', '('}},         // '8'
    {IDC_KEY_9, 0x39, KeyKind::kOrdinary, 0, {286, 38, 28, 21}, {'9', ')'}},         // '9'
    {IDC_KEY_0, 0x30, KeyKind::kOrdinary, 0, {314, 38, 28, 21}, {'0', 0}},           // '0'
    {IDC_KEY_MINUS, 0xBD, KeyKind::kOrdinary, 0, {342, 38, 28, 21}, {'-', '='}},     // VK_OEM_MINUS
    {IDC_KEY_CARET, 0xDE, KeyKind::kOrdinary, 0, {370, 38, 28, 21}, {'^', '~'}},     // VK_OEM_7
    {IDC_KEY_YEN, 0xDC, KeyKind::kOrdinary, 0, {398, 38, 28, 21}, {'\\', '|'}},      // VK_OEM_5
    {IDC_KEY_BS, 0x08, KeyKind::kOrdinary, 0, {426, 38, 28, 21}, {}},                // VK_BACK
    {IDC_KEY_NUM_TAB, 0x09, KeyKind::kOrdinary, 0, {458, 38, 28, 21}, {}},           // VK_TAB
    {IDC_KEY_NUM_DIVIDE, 0x6F, KeyKind::kOrdinary, 0, {486, 38, 28, 21}, {}},        // VK_DIVIDE
    {IDC_KEY_NUM_MULTIPLY, 0x6A, KeyKind::kOrdinary, 0, {514, 38, 28, 21}, {}},      // VK_MULTIPLY
    {IDC_KEY_NUM_SUBTRACT, 0x6D, KeyKind::kOrdinary, 0, {542, 38, 28, 21}, {}},      // VK_SUBTRACT
    {IDC_KEY_TAB, 0x09, KeyKind::kOrdinary, 0, {5, 60, 57, 21}, {'\t', 0}},          // VK_TAB
    {IDC_KEY_Q, 0x51, KeyKind::kOrdinary, 0, {62, 60, 28, 21}, {'q', 'Q'}},          // 'Q'
    {IDC_KEY_W, 0x57, KeyKind::kOrdinary, 0, {90, 60, 28, 21}, {'w', 'W'}},          // 'W'
    {IDC_KEY_E, 0x45, KeyKind::kOrdinary, 0, {118, 60, 28, 21}, {'e', 'E'}},         // 'E'
    {IDC_KEY_R, 0x52, KeyKind::kOrdinary, 0, {146, 60, 28, 21}, {'r', 'R'}},         // 'R'
    {IDC_KEY_T, 0x54, KeyKind::kOrdinary, 0, {174, 60, 28, 21}, {'t', 'T'}},         // 'T'
    {IDC_KEY_Y, 0x59, KeyKind::kOrdinary, 0, {202, 60, 28, 21}, {'y', 'Y'}},         // 'Y'
    {IDC_KEY_U, 0x55, KeyKind::kOrdinary, 0, {230, 60, 28, 21}, {'u', 'U'}},         // 'U'
    {IDC_KEY_I, 0x49, KeyKind::kOrdinary, 0, {258, 60, 28, 21}, {'i', 'I'}},         // 'I'
    {IDC_KEY_O, 0x4F, KeyKind::kOrdinary, 0, {286, 60, 28, 21}, {'o', 'O'}},         // 'O'
    {IDC_KEY_P, 0x50, KeyKind::kOrdinary, 0, {314, 60, 28, 21}, {'p', 'P'}},         // 'P'
    {IDC_KEY_AT, 0xC0, KeyKind::kOrdinary, 0, {342, 60, 28, 21}, {'@', '`'}},        // VK_OEM_3
    {IDC_KEY_LBRACKET, 0xDB, KeyKind::kOrdinary, 0, {370, 60, 28, 21}, {'[', '{'}},  // VK_OEM_4
    {IDC_KEY_ENTER, 0x0D, KeyKind::kOrdinary, 0, {399, 60, 55, 43}, {'\n', 0}},      // VK_RETURN
    {IDC_KEY_NUM_7, 0x24, KeyKind::kNumpad, 0, {458, 60, 28, 21}, {}},  // VK_HOME with NumLock off
    {IDC_KEY_NUM_8, 0x26, KeyKind::kNumpad, 0, {486, 60, 28, 21}, {}},  // VK_UP with NumLock off
    {IDC_KEY_NUM_9, 0x21, KeyKind::kNumpad, 0, {514, 60, 28, 21}, {}},  // VK_PRIOR with NumLock off
    {IDC_KEY_NUM_ADD, 0x6B, KeyKind::kOrdinary, 0, {542, 60, 28, 21}, {}},            // VK_ADD
    {IDC_KEY_CAPSLOCK, 0x14, KeyKind::kLock, 0, {5, 82, 57, 21}, {}},                 // VK_CAPITAL
    {IDC_KEY_A, 0x41, KeyKind::kOrdinary, 0, {62, 82, 28, 21}, {'a', 'A'}},           // 'A'
    {IDC_KEY_S, 0x53, KeyKind::kOrdinary, 0, {90, 82, 28, 21}, {'s', 'S'}},           // 'S'
    {IDC_KEY_D, 0x44, KeyKind::kOrdinary, 0, {118, 82, 28, 21}, {'d', 'D'}},          // 'D'
    {IDC_KEY_F, 0x46, KeyKind::kOrdinary, 0, {146, 82, 28, 21}, {'f', 'F'}},          // 'F'
    {IDC_KEY_G, 0x47, KeyKind::kOrdinary, 0, {174, 82, 28, 21}, {'g', 'G'}},          // 'G'
    {IDC_KEY_H, 0x48, KeyKind::kOrdinary, 0, {202, 82, 28, 21}, {'h', 'H'}},          // 'H'
    {IDC_KEY_J, 0x4A, KeyKind::kOrdinary, 0, {230, 82, 28, 21}, {'j', 'J'}},          // 'J'
    {IDC_KEY_K, 0x4B, KeyKind::kOrdinary, 0, {258, 82, 28, 21}, {'k', 'K'}},          // 'K'
    {IDC_KEY_L, 0x4C, KeyKind::kOrdinary, 0, {286, 82, 28, 21}, {'l', 'L'}},          // 'L'
    {IDC_KEY_SEMICOLON, 0xBB, KeyKind::kOrdinary, 0, {314, 82, 28, 21}, {';', '+'}},  // VK_OEM_PLUS
    {IDC_KEY_COLON, 0xBA, KeyKind::kOrdinary, 0, {342, 82, 28, 21}, {':', '*'}},      // VK_OEM_1
    {IDC_KEY_RBRACKET, 0xDD, KeyKind::kOrdinary, 0, {370, 82, 28, 21}, {']', '}'}},   // VK_OEM_6
    {IDC_KEY_NUM_4, 0x25, KeyKind::kNumpad, 0, {458, 82, 28, 21}, {}},  // VK_LEFT with NumLock off
    {IDC_KEY_NUM_5, 0x00, KeyKind::kNumpad, 0, {486, 82, 28, 21}, {}},  // none with NumLock off
    {IDC_KEY_NUM_6, 0x27, KeyKind::kNumpad, 0, {514, 82, 28, 21}, {}},  // VK_RIGHT with NumLock off
    {IDC_KEY_LSHIFT, 0x10, KeyKind::kModifier, IDC_KEY_RSHIFT, {5, 104, 57, 21}, {}},  // VK_SHIFT
    {IDC_KEY_Z, 0x5A, KeyKind::kOrdinary, 0, {62, 104, 28, 21}, {'z', 'Z'}},           // 'Z'
    {IDC_KEY_X, 0x58, KeyKind::kOrdinary, 0, {90, 104, 28, 21}, {'x', 'X'}},           // 'X'
    {IDC_KEY_C, 0x43, KeyKind::kOrdinary, 0, {118, 104, 28, 21}, {'c', 'C'}},          // 'C'
    {IDC_KEY_V, 0x56, KeyKind::kOrdinary, 0, {146, 104, 28, 21}, {'v', 'V'}},          // 'V'
    {IDC_KEY_B, 0x42, KeyKind::kOrdinary, 0, {174, 104, 28, 21}, {'b', 'B'}},          // 'B'
    {IDC_KEY_N, 0x4E, KeyKind::kOrdinary, 0, {202, 104, 28, 21}, {'n', 'N'}},          // 'N'
    {IDC_KEY_M, 0x4D, KeyKind::kOrdinary, 0, {230, 104, 28, 21}, {'m', 'M'}},          // 'M'
    {IDC_KEY_COMMA, 0xBC, KeyKind::kOrdinary, 0, {258, 104, 28, 21}, {',', '<'}},   // VK_OEM_COMMA
    {IDC_KEY_PERIOD, 0xBE, KeyKind::kOrdinary, 0, {286, 104, 28, 21}, {'.', '>'}},  // VK_OEM_PERIOD
    {IDC_KEY_SLASH, 0xBF, KeyKind::kOrdinary, 0, {314, 104, 28, 21}, {'/', '?'}},   // VK_OEM_2
    {IDC_KEY_BACKSLASH, 0xE2, KeyKind::kOrdinary, 0, {342, 104, 28, 21}, {'\\', '_'}},  // OEM_102
    {IDC_KEY_RSHIFT, 0x10, KeyKind::kModifier, 0, {370, 104, 28, 21}, {}},              // VK_SHIFT
    {IDC_KEY_UP, 0x26, KeyKind::kOrdinary, 0, {398, 104, 28, 21}, {}},                  // VK_UP
    {IDC_KEY_NUM_1, 0x23, KeyKind::kNumpad, 0, {458, 104, 28, 21}, {}},  // VK_END with NumLock off
    {IDC_KEY_NUM_2, 0x28, KeyKind::kNumpad, 0, {486, 104, 28, 21}, {}},  // VK_DOWN with NumLock off
    {IDC_KEY_NUM_3, 0x22, KeyKind::kNumpad, 0, {514, 104, 28, 21}, {}},  // VK_NEXT with NumLock off
    {IDC_KEY_LCTRL, 0x11, KeyKind::kModifier, IDC_KEY_RCTRL, {62, 126, 28, 21}, {}},  // VK_CONTROL
    {IDC_KEY_WIN, 0x5B, KeyKind::kWinModifier, 0, {90, 126, 28, 21}, {}},             // VK_LWIN
    {IDC_KEY_ALT, 0x12, KeyKind::kModifier, 0, {118, 126, 28, 21}, {}},               // VK_MENU
    {IDC_KEY_MUHENKAN, 0x1D, KeyKind::kOrdinary, 0, {146, 126, 28, 21}, {}},      // VK_NONCONVERT
    {IDC_KEY_SPACE, 0x20, KeyKind::kOrdinary, 0, {174, 126, 112, 21}, {' ', 0}},  // VK_SPACE
    {IDC_KEY_HENKAN, 0x1C, KeyKind::kOrdinary, 0, {286, 126, 28, 21}, {}},        // VK_CONVERT
    {IDC_KEY_KANA, 0xF2, KeyKind::kOrdinary, 0, {314, 126, 28, 21}, {}},          // VK_OEM_COPY
    {IDC_KEY_RCTRL, 0x11, KeyKind::kModifier, 0, {342, 126, 28, 21}, {}},         // VK_CONTROL
    {IDC_KEY_LEFT, 0x25, KeyKind::kOrdinary, 0, {370, 126, 28, 21}, {}},          // VK_LEFT
    {IDC_KEY_DOWN, 0x28, KeyKind::kOrdinary, 0, {398, 126, 28, 21}, {}},          // VK_DOWN
    {IDC_KEY_RIGHT, 0x27, KeyKind::kOrdinary, 0, {426, 126, 28, 21}, {}},         // VK_RIGHT
    {IDC_KEY_NUM_0, 0x2D, KeyKind::kNumpad, 0, {458, 126, 28, 21}, {}},  // VK_INSERT, NumLock off
    {IDC_KEY_NUM_DECIMAL, 0x2E, KeyKind::kNumpad, 0, {486, 126, 28, 21}, {}},  // VK_DELETE
    {IDC_KEY_RESTART, 0x00, KeyKind::kCommand, 0, {514, 126, 28, 21}, {}},     // none
    {IDC_KEY_POWER_OFF, 0x00, KeyKind::kCommand, 0, {542, 126, 28, 21}, {}},   // none
    {IDC_KEY_NUM_ENTER, 0x0D, KeyKind::kOrdinary, 0, {542, 82, 28, 43}, {}},   // VK_RETURN
}};

constexpr std::array<int, kResetKeyCount> kResetKeyIds = {
    IDC_KEY_BS,         IDC_KEY_TAB,
    IDC_KEY_NUM_TAB,    IDC_KEY_ENTER,
    IDC_KEY_NUM_ENTER,  IDC_KEY_LSHIFT,
    IDC_KEY_RSHIFT,     IDC_KEY_LCTRL,
    IDC_KEY_RCTRL,      IDC_KEY_ALT,
    IDC_KEY_CAPSLOCK,   IDC_KEY_ESC,
    IDC_KEY_SPACE,      IDC_KEY_LEFT,
    IDC_KEY_UP,         IDC_KEY_RIGHT,
    IDC_KEY_DOWN,       IDC_KEY_PRTSC,
    IDC_KEY_INS,        IDC_KEY_DEL,
    IDC_KEY_0,          IDC_KEY_1,
    IDC_KEY_2,          IDC_KEY_3,
    IDC_KEY_4,          IDC_KEY_5,
    IDC_KEY_6,          IDC_KEY_7,
    IDC_KEY_8,          IDC_KEY_9,
    IDC_KEY_A,          IDC_KEY_B,
    IDC_KEY_C,          IDC_KEY_D,
    IDC_KEY_E,          IDC_KEY_F,
    IDC_KEY_G,          IDC_KEY_H,
    IDC_KEY_I,          IDC_KEY_J,
    IDC_KEY_K,          IDC_KEY_L,
    IDC_KEY_M,          IDC_KEY_N,
    IDC_KEY_O,          IDC_KEY_P,
    IDC_KEY_Q,          IDC_KEY_R,
    IDC_KEY_S,          IDC_KEY_T,
    IDC_KEY_U,          IDC_KEY_V,
    IDC_KEY_W,          IDC_KEY_X,
    IDC_KEY_Y,          IDC_KEY_Z,
    IDC_KEY_WIN,        IDC_KEY_NUM_MULTIPLY,
    IDC_KEY_NUM_ADD,    IDC_KEY_NUM_SUBTRACT,
    IDC_KEY_NUM_DIVIDE, IDC_KEY_F1,
    IDC_KEY_F2,         IDC_KEY_F3,
    IDC_KEY_F4,         IDC_KEY_F5,
    IDC_KEY_F6,         IDC_KEY_F7,
    IDC_KEY_F8,         IDC_KEY_F9,
    IDC_KEY_F10,        IDC_KEY_F11,
    IDC_KEY_F12,        IDC_KEY_NUMLOCK,
    IDC_KEY_COLON,      IDC_KEY_SEMICOLON,
    IDC_KEY_COMMA,      IDC_KEY_MINUS,
    IDC_KEY_PERIOD,     IDC_KEY_SLASH,
    IDC_KEY_AT,         IDC_KEY_LBRACKET,
    IDC_KEY_YEN,        IDC_KEY_RBRACKET,
    IDC_KEY_CARET,      IDC_KEY_BACKSLASH,
    IDC_KEY_HANKAKU,    IDC_KEY_MUHENKAN,
    IDC_KEY_HENKAN,     IDC_KEY_KANA,
};

// Captions are Shift-JIS bytes, spelled out so that the native build stores the same text.
constexpr std::array<NumpadKey, kNumpadKeyCount> kNumpadKeys = {{
    {IDC_KEY_NUM_0, {0x60, "\x82\x4F"}, {0x2D, "Ins"}},       // "０"
    {IDC_KEY_NUM_1, {0x61, "\x82\x50"}, {0x23, "End"}},       // "１"
    {IDC_KEY_NUM_2, {0x62, "\x82\x51"}, {0x28, "\x81\xAB"}},  // "２", "↓"
    {IDC_KEY_NUM_3, {0x63, "\x82\x52"}, {0x22, "PgDn"}},      // "３"
    {IDC_KEY_NUM_4, {0x64, "\x82\x53"}, {0x25, "\x81\xA9"}},  // "４", "←"
    {IDC_KEY_NUM_5, {0x65, "\x82\x54"}, {0x00, ""}},          // "５"
    {IDC_KEY_NUM_6, {0x66, "\x82\x55"}, {0x27, "\x81\xA8"}},  // "６", "→"
    {IDC_KEY_NUM_7, {0x67, "\x82\x56"}, {0x24, "Home"}},      // "７"
    {IDC_KEY_NUM_8, {0x68, "\x82\x57"}, {0x26, "\x81\xAA"}},  // "８", "↑"
    {IDC_KEY_NUM_9, {0x69, "\x82\x58"}, {0x21, "PgUp"}},      // "９"
    {IDC_KEY_NUM_DECIMAL, {0x6E, "."}, {0x2E, "Del"}},
}};

constexpr PhysicalKey kPhysicalKeys[] = {
    {0x08, IDC_KEY_BS, PhysicalAction::kPressKey},
    {0x09, IDC_KEY_TAB, PhysicalAction::kPressKey},
    {0x0D, IDC_KEY_ENTER, PhysicalAction::kPressKey},
    {0x10, IDC_KEY_LSHIFT, PhysicalAction::kShift},
    {0x11, IDC_KEY_LCTRL, PhysicalAction::kCtrl},
    {0x14, IDC_KEY_CAPSLOCK, PhysicalAction::kLockKey},
    {0x1B, IDC_KEY_ESC, PhysicalAction::kPressKey},
    {0x1C, IDC_KEY_HENKAN, PhysicalAction::kPressKey},
    {0x1D, IDC_KEY_MUHENKAN, PhysicalAction::kPressKey},
    {0x20, IDC_KEY_SPACE, PhysicalAction::kPressKey},
    {0x21, IDC_KEY_NUM_9, PhysicalAction::kPressKey},
    {0x22, IDC_KEY_NUM_3, PhysicalAction::kPressKey},
    {0x23, IDC_KEY_NUM_1, PhysicalAction::kPressKey},
    {0x24, IDC_KEY_NUM_7, PhysicalAction::kPressKey},
    {0x25, IDC_KEY_LEFT, PhysicalAction::kPressKey},
    {0x26, IDC_KEY_UP, PhysicalAction::kPressKey},
    {0x27, IDC_KEY_RIGHT, PhysicalAction::kPressKey},
    {0x28, IDC_KEY_DOWN, PhysicalAction::kPressKey},
    {0x2C, IDC_KEY_PRTSC, PhysicalAction::kPressKey},
    {0x2D, IDC_KEY_INS, PhysicalAction::kPressKey},
    {0x2E, IDC_KEY_DEL, PhysicalAction::kPressKey},
    {0x30, IDC_KEY_0, PhysicalAction::kPressKey},
    {0x31, IDC_KEY_1, PhysicalAction::kPressKey},
    {0x32, IDC_KEY_2, PhysicalAction::kPressKey},
    {0x33, IDC_KEY_3, PhysicalAction::kPressKey},
    {0x34, IDC_KEY_4, PhysicalAction::kPressKey},
    {0x35, IDC_KEY_5, PhysicalAction::kPressKey},
    {0x36, IDC_KEY_6, PhysicalAction::kPressKey},
    {0x37, IDC_KEY_7, PhysicalAction::kPressKey},
    {0x38, IDC_KEY_8, PhysicalAction::kPressKey},
    {0x39, IDC_KEY_9, PhysicalAction::kPressKey},
    {0x41, IDC_KEY_A, PhysicalAction::kPressKey},
    {0x42, IDC_KEY_B, PhysicalAction::kPressKey},
    {0x43, IDC_KEY_C, PhysicalAction::kPressKey},
    {0x44, IDC_KEY_D, PhysicalAction::kPressKey},
    {0x45, IDC_KEY_E, PhysicalAction::kPressKey},
    {0x46, IDC_KEY_F, PhysicalAction::kPressKey},
    {0x47, IDC_KEY_G, PhysicalAction::kPressKey},
    {0x48, IDC_KEY_H, PhysicalAction::kPressKey},
    {0x49, IDC_KEY_I, PhysicalAction::kPressKey},
    {0x4A, IDC_KEY_J, PhysicalAction::kPressKey},
    {0x4B, IDC_KEY_K, PhysicalAction::kPressKey},
    {0x4C, IDC_KEY_L, PhysicalAction::kPressKey},
    {0x4D, IDC_KEY_M, PhysicalAction::kPressKey},
    {0x4E, IDC_KEY_N, PhysicalAction::kPressKey},
    {0x4F, IDC_KEY_O, PhysicalAction::kPressKey},
    {0x50, IDC_KEY_P, PhysicalAction::kPressKey},
    {0x51, IDC_KEY_Q, PhysicalAction::kPressKey},
    {0x52, IDC_KEY_R, PhysicalAction::kPressKey},
    {0x53, IDC_KEY_S, PhysicalAction::kPressKey},
    {0x54, IDC_KEY_T, PhysicalAction::kPressKey},
    {0x55, IDC_KEY_U, PhysicalAction::kPressKey},
    {0x56, IDC_KEY_V, PhysicalAction::kPressKey},
    {0x57, IDC_KEY_W, PhysicalAction::kPressKey},
    {0x58, IDC_KEY_X, PhysicalAction::kPressKey},
    {0x59, IDC_KEY_Y, PhysicalAction::kPressKey},
    {0x5A, IDC_KEY_Z, PhysicalAction::kPressKey},
    {0x5B, IDC_KEY_WIN, PhysicalAction::kPressKey},
    {0x60, IDC_KEY_NUM_0, PhysicalAction::kPressKey},
    {0x61, IDC_KEY_NUM_1, PhysicalAction::kPressKey},
    {0x62, IDC_KEY_NUM_2, PhysicalAction::kPressKey},
    {0x63, IDC_KEY_NUM_3, PhysicalAction::kPressKey},
    {0x64, IDC_KEY_NUM_4, PhysicalAction::kPressKey},
    {0x65, IDC_KEY_NUM_5, PhysicalAction::kPressKey},
    {0x66, IDC_KEY_NUM_6, PhysicalAction::kPressKey},
    {0x67, IDC_KEY_NUM_7, PhysicalAction::kPressKey},
    {0x68, IDC_KEY_NUM_8, PhysicalAction::kPressKey},
    {0x69, IDC_KEY_NUM_9, PhysicalAction::kPressKey},
    {0x6A, IDC_KEY_NUM_MULTIPLY, PhysicalAction::kPressKey},
    {0x6B, IDC_KEY_NUM_ADD, PhysicalAction::kPressKey},
    {0x6D, IDC_KEY_NUM_SUBTRACT, PhysicalAction::kPressKey},
    {0x6E, IDC_KEY_NUM_DECIMAL, PhysicalAction::kPressKey},
    {0x6F, IDC_KEY_NUM_DIVIDE, PhysicalAction::kPressKey},
    {0x70, IDC_KEY_F1, PhysicalAction::kPressKey},
    {0x71, IDC_KEY_F2, PhysicalAction::kPressKey},
    {0x72, IDC_KEY_F3, PhysicalAction::kPressKey},
    {0x73, IDC_KEY_F4, PhysicalAction::kPressKey},
    {0x74, IDC_KEY_F5, PhysicalAction::kPressKey},
    {0x75, IDC_KEY_F6, PhysicalAction::kPressKey},
    {0x76, IDC_KEY_F7, PhysicalAction::kPressKey},
    {0x77, IDC_KEY_F8, PhysicalAction::kPressKey},
    {0x78, IDC_KEY_F9, PhysicalAction::kPressKey},
    {0x79, IDC_KEY_F10, PhysicalAction::kPressKey},
    {0x7A, IDC_KEY_F11, PhysicalAction::kPressKey},
    {0x7B, IDC_KEY_F12, PhysicalAction::kPressKey},
    {0x90, IDC_KEY_NUMLOCK, PhysicalAction::kLockKey},
    {0xBA, IDC_KEY_COLON, PhysicalAction::kPressKey},
    {0xBB, IDC_KEY_SEMICOLON, PhysicalAction::kPressKey},
    {0xBC, IDC_KEY_COMMA, PhysicalAction::kPressKey},
    {0xBD, IDC_KEY_MINUS, PhysicalAction::kPressKey},
    {0xBE, IDC_KEY_PERIOD, PhysicalAction::kPressKey},
    {0xBF, IDC_KEY_SLASH, PhysicalAction::kPressKey},
    {0xC0, IDC_KEY_AT, PhysicalAction::kPressKey},
    {0xDB, IDC_KEY_LBRACKET, PhysicalAction::kPressKey},
    {0xDC, IDC_KEY_YEN, PhysicalAction::kPressKey},
    {0xDD, IDC_KEY_RBRACKET, PhysicalAction::kPressKey},
    {0xDE, IDC_KEY_CARET, PhysicalAction::kPressKey},
    {0xE2, IDC_KEY_BACKSLASH, PhysicalAction::kPressKey},
    {0xF2, IDC_KEY_HANKAKU, PhysicalAction::kPressKey},
    {0xF3, IDC_KEY_KANA, PhysicalAction::kPressKey},
};

}  // namespace

const std::array<KeyDef, kKeyCount>& Keys() { return kKeys; }

const KeyDef* FindKey(int id) {
  auto it = std::find_if(kKeys.begin(), kKeys.end(), [id](const KeyDef& k) { return k.id == id; });
  return it == kKeys.end() ? nullptr : &*it;
}

int ActingKeyId(int id) {
  auto it =
      std::find_if(kKeys.begin(), kKeys.end(), [id](const KeyDef& k) { return k.partner == id; });
  return it == kKeys.end() ? id : it->id;
}

bool SendsOnPress(KeyKind kind) {
  return kind != KeyKind::kModifier && kind != KeyKind::kWinModifier;
}

bool IsLockKey(KeyKind kind) { return kind == KeyKind::kLock; }

const std::array<int, kResetKeyCount>& ResetKeyIds() { return kResetKeyIds; }

const std::array<NumpadKey, kNumpadKeyCount>& NumpadKeys() { return kNumpadKeys; }

const NumpadKey* FindNumpadKey(int id) {
  auto it = std::find_if(kNumpadKeys.begin(), kNumpadKeys.end(),
                         [id](const NumpadKey& k) { return k.id == id; });
  return it == kNumpadKeys.end() ? nullptr : &*it;
}

const PhysicalKey* FindPhysicalKey(int vk) {
  for (const PhysicalKey& k : kPhysicalKeys) {
    if (k.vk == vk) return &k;
  }
  return nullptr;
}

bool IsConsumedOnKeyDown(int vk) {
  const PhysicalKey* key = FindPhysicalKey(vk);
  return key != nullptr && key->action != PhysicalAction::kLockKey && vk != 0x09 && vk != 0x0D;
}

}  // namespace keyboard
