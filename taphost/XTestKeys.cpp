#include "taphost/XTestKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// An X keycode is the Linux key code plus 8.
constexpr int kXKeycodeOffset = 8;

class CXTestKeys : public CKeyInjector {
 public:
  explicit CXTestKeys(Display* pDisplay) : m_pDisplay(pDisplay) {}
  ~CXTestKeys() override { XCloseDisplay(m_pDisplay); }
  CXTestKeys(const CXTestKeys&) = delete;
  CXTestKeys& operator=(const CXTestKeys&) = delete;

  const char* Name() const override { return "xtest"; }

  bool Press(const std::vector<const HostKey*>& keys) override {
    const std::vector<int> order = EvdevPressOrder(keys);
    for (int nCode : order) {
      XTestFakeKeyEvent(m_pDisplay, static_cast<unsigned>(nCode + kXKeycodeOffset), True,
                        CurrentTime);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      XTestFakeKeyEvent(m_pDisplay, static_cast<unsigned>(*it + kXKeycodeOffset), False,
                        CurrentTime);
    }
    // The round trip: the server has taken every event when it answers.
    XSync(m_pDisplay, False);
    return true;
  }

  bool ReadLocks(LockStates* pLocks) override {
    XkbStateRec state;
    if (XkbGetState(m_pDisplay, XkbUseCoreKbd, &state) != Success) return false;
    const unsigned nNumLockMask = XkbKeysymToModifiers(m_pDisplay, XK_Num_Lock);
    pLocks->bNumLock = nNumLockMask != 0 && (state.locked_mods & nNumLockMask) != 0;
    pLocks->bCapsLock = (state.locked_mods & LockMask) != 0;
    return true;
  }

  const char* Refusal(const std::vector<const HostKey*>&, bool) const override { return nullptr; }

 private:
  Display* m_pDisplay;
};

}  // namespace

std::unique_ptr<CKeyInjector> OpenXTestKeys(std::string* pError) {
  int nMajor = XkbMajorVersion;
  int nMinor = XkbMinorVersion;
  int nReason = 0;
  Display* pDisplay = XkbOpenDisplay(nullptr, nullptr, nullptr, &nMajor, &nMinor, &nReason);
  if (pDisplay == nullptr) {
    *pError = nReason == XkbOD_ConnectionRefused
                  ? "X ディスプレイを開けません（DISPLAY を確かめてください）"
                  : "X ディスプレイに XKB がありません";
    return nullptr;
  }
  int nEvent = 0;
  int nError = 0;
  if (!XTestQueryExtension(pDisplay, &nEvent, &nError, &nMajor, &nMinor)) {
    XCloseDisplay(pDisplay);
    *pError = "X ディスプレイに XTest がありません";
    return nullptr;
  }
  // Keys are pressed also while another client holds the server.
  XTestGrabControl(pDisplay, True);
  return std::unique_ptr<CKeyInjector>(new CXTestKeys(pDisplay));
}
