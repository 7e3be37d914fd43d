// What taphost runs with: the [Server] section of Taphost.ini, read through the settings
// engine, and the command line's values, which win over the file's. Every value is checked
// before the server starts.
#pragma once

#include <string>

#include "settings/IniFile.h"
#include "taphost/AddressFilter.h"

struct HostSettings {
  std::string strListenAddress;
  unsigned short nPort = 0;
  std::string strPermitId;
  CAddressFilter allowFrom;
  bool bAllowPower = false;
  std::string strBackend;
};

// Sets one value by its key in Taphost.ini ("PortNumber", "ListenAddress", ...); false
// when the key is none of the section's or the value is out of its range. Blanks around
// the value do not count.
bool SetHostSetting(const char* pszKey, const std::string& strValue, HostSettings* pSettings);

// What the key's value must be, as a message says it ("0 から 65535 の番号にしてください").
std::string HostSettingRule(const char* pszKey);

// Whether a message may show the key's value: never the identifier's.
bool IsSecretSetting(const char* pszKey);

// Reads every key of [Server] from the loaded file, each missing one at its default;
// false, with the first key whose value is out of range and that value, otherwise.
bool ReadHostSettings(CIniFile& file, HostSettings* pSettings, std::string* pBadKey,
                      std::string* pBadValue);
