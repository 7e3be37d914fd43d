// What presses keys on this computer and reads its lock keys: SendInput on Windows, XTest
// or uinput on Linux, and stand-ins in the tests. The server calls one at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "taphost/HostKeys.h"

struct LockStates {
  bool bNumLock = false;
  bool bCapsLock = false;
};

class CKeyInjector {
 public:
  virtual ~CKeyInjector() = default;

  // The backend's name as Backend= names it ("sendinput", "xtest", "uinput").
  virtual const char* Name() const = 0;
  // Presses the keys in order and releases them in the reverse order; true once the input
  // has been handed to the system whole.
  virtual bool Press(const std::vector<const HostKey*>& keys) = 0;
  // The states of NumLock and CapsLock; false when they cannot be read.
  virtual bool ReadLocks(LockStates* pLocks) = 0;
  // Why this backend must not press the combination (a log text), or null when it may.
  // bAllowPower: the user lets clients shut down or restart this computer.
  virtual const char* Refusal(const std::vector<const HostKey*>& keys, bool bAllowPower) const = 0;
};

// Opens the backend named by Backend= ("auto" picks the one this session can use);
// null, with the reason in *pError, when it cannot be opened or the name is none of
// this system's.
std::unique_ptr<CKeyInjector> OpenKeyInjector(const std::string& strName, std::string* pError);

// Whether Backend= may name this on this system, and what it may name, as a message
// says it.
bool IsKeyInjectorName(const std::string& strName);
extern const char kKeyInjectorRule[];
