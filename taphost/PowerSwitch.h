// Shutting down or restarting this computer, behind an interface so that the server's
// tests never do it.
#pragma once

#include <memory>
#include <string>

class CPowerSwitch {
 public:
  virtual ~CPowerSwitch() = default;
  // Starts the shutdown (kPowerShutDown) or restart (kPowerRestart); false, with the reason in
  // *pError, when the system refused it.
  virtual bool Switch(int nKind, std::string* pError) = 0;
};

// This computer's own: ExitWindowsEx with the shutdown privilege on Windows, logind's
// PowerOff and Reboot over the system bus on Linux.
std::unique_ptr<CPowerSwitch> CreateSystemPowerSwitch();
