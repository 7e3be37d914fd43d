// The colours of the program's faces and captions, named by what they show.
#pragma once

#include <windows.h>

namespace colors {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The status line's text when it reports a failure.
constexpr COLORREF kFailureText = RGB(255, 0, 0);
// The main window's background.
constexpr COLORREF kBackground = RGB(105, 105, 105);
// The status line's face.
constexpr COLORREF kStatusFace = RGB(248, 248, 255);
// A key at rest (also CapsLock while it is off) and the edit button.
constexpr COLORREF kKeyFace = RGB(255, 250, 250);
// A latched key, and a power key whose request waits for its confirmation or reply.
constexpr COLORREF kLatchedFace = RGB(255, 255, 0);
constexpr COLORREF kNumLockOnFace = RGB(255, 165, 0);
constexpr COLORREF kCapsLockOnFace = RGB(224, 255, 255);
constexpr COLORREF kKeyStateKeyFace = RGB(230, 230, 250);
constexpr COLORREF kPowerOffFace = RGB(240, 128, 128);
constexpr COLORREF kRestartFace = RGB(245, 222, 179);
// The connect button while connected and while not.
constexpr COLORREF kConnectedFace = RGB(144, 238, 144);
constexpr COLORREF kDisconnectedFace = RGB(211, 211, 211);

// The settings dialogs' face, that of their labels, and of their confirm button and
// their other buttons; the send-text window has the same.
constexpr COLORREF kSettingsFace = RGB(255, 250, 250);
constexpr COLORREF kConfirmButtonFace = RGB(255, 213, 234);
constexpr COLORREF kPlainButtonFace = RGB(252, 252, 252);
// The about box's face, that of its texts, and its web address.
constexpr COLORREF kAboutFace = RGB(240, 240, 240);
constexpr COLORREF kLinkText = RGB(0, 0, 255);

}  // namespace colors
