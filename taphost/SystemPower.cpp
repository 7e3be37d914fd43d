// This computer's own shutdown and restart, never through a shell.
#include "remote/WireProtocol.h"
#include "taphost/PowerSwitch.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <systemd/sd-bus.h>

#include <cstring>
#endif

namespace {

#ifdef _WIN32

// ExitWindowsEx needs the shutdown privilege, which a user holds but has not enabled.
bool EnableShutdownPrivilege() {
  HANDLE hToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &hToken)) {
    return false;
  }
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  const bool bEnabled =
      LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid) &&
      AdjustTokenPrivileges(hToken, FALSE, &privileges, 0, nullptr, nullptr) &&
      GetLastError() == ERROR_SUCCESS;
  CloseHandle(hToken);
  return bEnabled;
}

class CSystemPower : public CPowerSwitch {
 public:
  bool Switch(int nKind, std::string* pError) override {
    if (!EnableShutdownPrivilege()) {
      *pError =
          "シャットダウンの特権を有効にできません（エラー " + std::to_string(GetLastError()) + "）";
      return false;
    }
    // Programs that do not answer are ended; the others may still ask to save.
    const UINT nFlags =
        (nKind == kPowerShutDown ? EWX_SHUTDOWN | EWX_POWEROFF : EWX_REBOOT) | EWX_FORCEIFHUNG;
    if (!ExitWindowsEx(nFlags, SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_MINOR_OTHER |
                                   SHTDN_REASON_FLAG_PLANNED)) {
      *pError = "ExitWindowsEx が失敗しました（エラー " + std::to_string(GetLastError()) + "）";
      return false;
    }
    return true;
  }
};

#else

// logind on the system bus: org.freedesktop.login1.Manager's PowerOff and Reboot, not
// interactive (polkit decides, without asking anyone).
class CSystemPower : public CPowerSwitch {
 public:
  bool Switch(int nKind, std::string* pError) override {
    sd_bus* pBus = nullptr;
    int nResult = sd_bus_open_system(&pBus);
    if (nResult < 0) {
      *pError = std::string("システムバスに接続できません: ") + std::strerror(-nResult);
      return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* pReply = nullptr;
    nResult = sd_bus_call_method(
        pBus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
        nKind == kPowerShutDown ? "PowerOff" : "Reboot", &error, &pReply, "b", 0);
    if (nResult < 0) {
      *pError = std::string("logind が断りました: ") +
                (error.message != nullptr ? error.message : std::strerror(-nResult));
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(pReply);
    sd_bus_flush_close_unref(pBus);
    return nResult >= 0;
  }
};

#endif

}  // namespace

std::unique_ptr<CPowerSwitch> CreateSystemPowerSwitch() {
  return std::unique_ptr<CPowerSwitch>(new CSystemPower());
}
