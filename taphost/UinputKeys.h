// The Linux backend for a console or Wayland: a keyboard of its own made through
// /dev/uinput, to which key events are written as input_event records; its LED events
// give the lock states.
#pragma once

#include <memory>
#include <string>

#include "taphost/KeyInjector.h"

class CUinputKeys : public CKeyInjector {
 public:
  // Writes the records to nEventFd and reads LED records from nLedFd (non-blocking); for
  // a device both are its descriptor. Owns both; bDevice: destroys the device at the end.
  CUinputKeys(int nEventFd, int nLedFd, bool bDevice);
  ~CUinputKeys() override;
  CUinputKeys(const CUinputKeys&) = delete;
  CUinputKeys& operator=(const CUinputKeys&) = delete;

  const char* Name() const override { return "uinput"; }
  bool Press(const std::vector<const HostKey*>& keys) override;
  bool ReadLocks(LockStates* pLocks) override;
  const char* Refusal(const std::vector<const HostKey*>& keys, bool bAllowPower) const override;

 private:
  const int m_nEventFd;
  const int m_nLedFd;
  const bool m_bDevice;
  LockStates m_locks;     // as the last LED records set them
  std::string m_strPart;  // bytes of a record not yet whole
};

// Makes the keyboard device, named "taphost", with every key of the key table and the
// NumLock and CapsLock LEDs; null, with the reason in *pError, when it cannot.
std::unique_ptr<CKeyInjector> OpenUinputKeys(const char* pszPath, std::string* pError);
