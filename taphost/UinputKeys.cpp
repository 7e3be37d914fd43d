#include "taphost/UinputKeys.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

input_event Event(int nType, int nCode, int nValue) {
  input_event event = {};
  event.type = static_cast<unsigned short>(nType);
  event.code = static_cast<unsigned short>(nCode);
  event.value = nValue;
  return event;
}

// A key going down or up, and the report that ends the step.
void AddStep(std::vector<input_event>* pEvents, int nCode, bool bDown) {
  pEvents->push_back(Event(EV_KEY, nCode, bDown ? 1 : 0));
  pEvents->push_back(Event(EV_SYN, SYN_REPORT, 0));
}

}  // namespace

CUinputKeys::CUinputKeys(int nEventFd, int nLedFd, bool bDevice)
    : m_nEventFd(nEventFd), m_nLedFd(nLedFd), m_bDevice(bDevice) {}

CUinputKeys::~CUinputKeys() {
  if (m_bDevice) ioctl(m_nEventFd, UI_DEV_DESTROY);
  close(m_nEventFd);
  if (m_nLedFd != m_nEventFd) close(m_nLedFd);
}

bool CUinputKeys::Press(const std::vector<const HostKey*>& keys) {
  const std::vector<int> order = EvdevPressOrder(keys);
  std::vector<input_event> events;
  for (int nCode : order) AddStep(&events, nCode, true);
  for (auto it = order.rbegin(); it != order.rend(); ++it) AddStep(&events, *it, false);
  const char* pData = reinterpret_cast<const char*>(events.data());
  size_t nLeft = events.size() * sizeof(input_event);
  while (nLeft > 0) {
    const ssize_t nWritten = write(m_nEventFd, pData, nLeft);
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten <= 0) return false;
    pData += nWritten;
    nLeft -= static_cast<size_t>(nWritten);
  }
  return true;
}

bool CUinputKeys::ReadLocks(LockStates* pLocks) {
  char achData[16 * sizeof(input_event)];
  ssize_t nRead;
  while ((nRead = read(m_nLedFd, achData, sizeof(achData))) > 0) {
    m_strPart.append(achData, static_cast<size_t>(nRead));
    size_t nUsed = 0;
    for (; nUsed + sizeof(input_event) <= m_strPart.size(); nUsed += sizeof(input_event)) {
      input_event event;
      std::memcpy(&event, m_strPart.data() + nUsed, sizeof(event));
      if (event.type != EV_LED) continue;
      if (event.code == LED_NUML) m_locks.bNumLock = event.value != 0;
      if (event.code == LED_CAPSL) m_locks.bCapsLock = event.value != 0;
    }
    m_strPart.erase(0, nUsed);
  }
  *pLocks = m_locks;
  return true;
}

const char* CUinputKeys::Refusal(const std::vector<const HostKey*>& keys, bool bAllowPower) const {
  // The kernel acts on these itself, before any program sees them.
  if (IsAltSysRq(keys)) {
    return "Alt+SysRq はカーネルが直接実行する（再起動もできる）ので拒否しました";
  }
  if (IsCtrlAltDel(keys) && !bAllowPower) {
    return "Ctrl+Alt+Del はコンソールでは再起動になるので拒否しました（AllowPower=0）";
  }
  return nullptr;
}

std::unique_ptr<CKeyInjector> OpenUinputKeys(const char* pszPath, std::string* pError) {
  const int nFd = open(pszPath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (nFd < 0) {
    *pError = std::string(pszPath) + " を開けません: " + std::strerror(errno);
    return nullptr;
  }
  bool bMade = ioctl(nFd, UI_SET_EVBIT, EV_KEY) == 0 && ioctl(nFd, UI_SET_EVBIT, EV_SYN) == 0 &&
               ioctl(nFd, UI_SET_EVBIT, EV_LED) == 0 && ioctl(nFd, UI_SET_LEDBIT, LED_NUML) == 0 &&
               ioctl(nFd, UI_SET_LEDBIT, LED_CAPSL) == 0;
  for (const HostKey& key : HostKeys()) {
    bMade = bMade && ioctl(nFd, UI_SET_KEYBIT, key.nEvdev) == 0;
  }
  uinput_setup setup = {};
  setup.id.bustype = BUS_VIRTUAL;
  std::strncpy(setup.name, "taphost", sizeof(setup.name) - 1);
  bMade = bMade && ioctl(nFd, UI_DEV_SETUP, &setup) == 0 && ioctl(nFd, UI_DEV_CREATE) == 0;
  if (!bMade) {
    *pError = std::string(pszPath) + " でキーボードを作れません: " + std::strerror(errno);
    close(nFd);
    return nullptr;
  }
  return std::unique_ptr<CKeyInjector>(new CUinputKeys(nFd, nFd, true));
}
