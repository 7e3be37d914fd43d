#include "keyboard/PhysicalKeys.h"

#include "keyboard/KeyTable.h"
#include "resources/resource.h"

namespace keyboard {
namespace {

const int kVkTab = 0x09;
const int kVkReturn = 0x0D;
const int kVkAlt = 0x12;

}  // namespace

PhysicalDecision DecidePhysicalKey(KeyMessage message, int vk, bool connected, bool serverIsLocal) {
  switch (message) {
    case KeyMessage::kKeyDown:
      if (vk == kVkTab) return {connected, PhysicalAct::kNone, 0};
      if (vk == kVkReturn) return {true, PhysicalAct::kEnter, 0};
      // The key acts on its release; key repeat sends nothing.
      return {IsConsumedOnKeyDown(vk), PhysicalAct::kNone, 0};
    case KeyMessage::kKeyUp: {
      const PhysicalKey* pKey = FindPhysicalKey(vk);
      if (pKey == nullptr) return {false, PhysicalAct::kNone, 0};
      switch (pKey->action) {
        case PhysicalAction::kLockKey:
          return {false, serverIsLocal ? PhysicalAct::kRefreshKeyState : PhysicalAct::kPress,
                  pKey->key_id};
        case PhysicalAction::kShift:
        case PhysicalAction::kCtrl:
          return {true, PhysicalAct::kClick, pKey->key_id};
        case PhysicalAction::kPressKey:
          break;
      }
      return {true, PhysicalAct::kPress, pKey->key_id};
    }
    case KeyMessage::kSysKeyDown:
      return {vk == kVkAlt, PhysicalAct::kNone, 0};
    case KeyMessage::kSysKeyUp:
      if (vk == kVkAlt) return {true, PhysicalAct::kClick, IDC_KEY_ALT};
      return {false, PhysicalAct::kNone, 0};
  }
  return {false, PhysicalAct::kNone, 0};
}

}  // namespace keyboard
