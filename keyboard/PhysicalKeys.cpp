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

PhysicalDecision PhysicalKeyFilter::Decide(KeyMessage message, int vk, bool ownWindow,
                                           bool connected, bool serverIsLocal) {
  PhysicalDecision decision = DecidePhysicalKey(message, vk, connected, serverIsLocal);
  const bool knownCode = vk >= 0 && static_cast<std::size_t>(vk) < m_pressed.size();
  switch (message) {
    case KeyMessage::kKeyDown:
    case KeyMessage::kSysKeyDown:
      // Marked before the window acts on the key: when that opens a dialog, the window
      // forgets this press with the others.
      if (knownCode && ownWindow) m_pressed.set(static_cast<std::size_t>(vk));
      break;
    case KeyMessage::kKeyUp:
    case KeyMessage::kSysKeyUp: {
      const bool pressSeen = knownCode && m_pressed.test(static_cast<std::size_t>(vk));
      if (knownCode) m_pressed.reset(static_cast<std::size_t>(vk));
      if (!pressSeen) decision.act = PhysicalAct::kNone;
      break;
    }
  }
  return decision;
}

void PhysicalKeyFilter::ForgetPresses() { m_pressed.reset(); }

void PhysicalKeyFilter::ForgetPress(int vk) {
  if (vk >= 0 && static_cast<std::size_t>(vk) < m_pressed.size()) {
    m_pressed.reset(static_cast<std::size_t>(vk));
  }
}

}  // namespace keyboard
