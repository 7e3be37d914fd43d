// The Windows backend: SendInput with the keys' virtual-key codes, the scan codes that the
// active layout gives them, and the extended-key flag where the key needs it.
#include <windows.h>

#include "taphost/KeyInjector.h"

namespace {

class CSendInputKeys : public CKeyInjector {
 public:
  const char* Name() const override { return "sendinput"; }

  bool Press(const std::vector<const HostKey*>& keys) override {
    // The layout of the window that receives the keys.
    const HWND hForeground = GetForegroundWindow();
    const HKL hLayout = GetKeyboardLayout(
        hForeground != nullptr ? GetWindowThreadProcessId(hForeground, nullptr) : 0);
    std::vector<INPUT> inputs;
    for (const HostKey* pKey : keys) inputs.push_back(Input(*pKey, false, hLayout));
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
      inputs.push_back(Input(**it, true, hLayout));
    }
    // One call: nothing else the user types comes between the keys.
    const UINT nSent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return nSent == inputs.size();
  }

  bool ReadLocks(LockStates* pLocks) override {
    // This thread reads no keyboard input of its own: Windows keeps its key states in
    // step with the system's. (AttachThreadInput to the window that takes the keys
    // would reset that window's key states, CapsLock with them.)
    pLocks->bNumLock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    pLocks->bCapsLock = (GetKeyState(VK_CAPITAL) & 1) != 0;
    return true;
  }

  const char* Refusal(const std::vector<const HostKey*>& keys, bool) const override {
    // Only the system itself can make the secure attention sequence.
    return IsCtrlAltDel(keys) ? "Ctrl+Alt+Del は SendInput では押せないので拒否しました" : nullptr;
  }

 private:
  static INPUT Input(const HostKey& key, bool bUp, HKL hLayout) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(key.nCode);
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyExA(key.nCode, MAPVK_VK_TO_VSC, hLayout));
    input.ki.dwFlags = (key.bExtended ? KEYEVENTF_EXTENDEDKEY : 0) | (bUp ? KEYEVENTF_KEYUP : 0);
    return input;
  }
};

}  // namespace

const char kKeyInjectorRule[] = "auto にしてください（Windows では SendInput で押します）";

bool IsKeyInjectorName(const std::string& strName) { return strName == "auto"; }

std::unique_ptr<CKeyInjector> OpenKeyInjector(const std::string&, std::string*) {
  return std::unique_ptr<CKeyInjector>(new CSendInputKeys());
}
