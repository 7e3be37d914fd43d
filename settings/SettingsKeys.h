// Sections, keys and defaults of the settings files. Every reader of a key uses the
// default named here.
#pragma once

#include <cstddef>
#include <cstdio>

// The values that the settings dialogs write for a number key: its nearest end for a value
// outside. Readers take whatever value the file holds.
struct SettingRange {
  int nMin;
  int nMax;

  constexpr int Clamp(long long nValue) const {
    return nValue < nMin ? nMin : nValue > nMax ? nMax : static_cast<int>(nValue);
  }
  constexpr bool Contains(long long nValue) const { return nValue >= nMin && nValue <= nMax; }
  // How many digits the largest value has: what a box for the value needs to take.
  constexpr int MaxDigits() const {
    int nDigits = 1;
    for (int n = nMax; n >= 10; n /= 10) ++nDigits;
    return nDigits;
  }
};

// Tapdeck.ini: communication-wide settings.
inline constexpr const char* kCommPropSection = "CommProp";
inline constexpr const char* kRecvWaitTimeKey = "RecvWaitTime";  // minutes, 0 no limit
inline constexpr int kRecvWaitTimeDefault = 10;
inline constexpr SettingRange kRecvWaitTimeRange = {0, 1440};
inline constexpr const char* kLogDirKey = "LogDir";
inline constexpr const char* kLogDirDefault = "../log/";
inline constexpr int kLogDirMaxLength = 1024;
inline constexpr const char* kWriteLogKey = "WriteLog";  // flag
inline constexpr int kWriteLogDefault = 0;
inline constexpr const char* kLogLevelKey = "LogLevel";  // 0 none ... 6 everything
inline constexpr int kLogLevelDefault = 4;
inline constexpr SettingRange kLogLevelRange = {0, 6};

// Tapdeck.ini: keyboard settings.
inline constexpr const char* kKeyboardPropSection = "KeyboardProp";
inline constexpr const char* kPermitPhysicalKey = "PermitPhysical";  // flag
inline constexpr int kPermitPhysicalDefault = 0;
inline constexpr const char* kPermitBeepKey = "PermitBeep";  // flag
inline constexpr int kPermitBeepDefault = 0;
inline constexpr const char* kBeepFreqKey = "BeepFreq";  // hertz
inline constexpr int kBeepFreqDefault = 1000;
inline constexpr const char* kBeepDurationKey = "BeepDuration";  // milliseconds
inline constexpr int kBeepDurationDefault = 50;

// Every port that a connection or a datagram can be addressed to (0 names none).
inline constexpr SettingRange kAddressablePortRange = {1, 65535};

// Tapline.ini: one section per connection profile, numbered 1 to kMaxProfiles.
inline constexpr int kMaxProfiles = 20;
inline constexpr SettingRange kProfileRange = {1, kMaxProfiles};
// Writes the section name of profile n ("CommProp01") into buf, cut to fit cap bytes;
// false when it had to be cut. Every reader and writer of a profile key names its
// section with this.
inline bool FormatProfileSection(int n, char* buf, std::size_t cap) {
  const int nLength = std::snprintf(buf, cap, "%s%02d", "CommProp", n);
  return nLength >= 0 && static_cast<std::size_t>(nLength) < cap;
}
inline constexpr const char* kIpVersionKey = "IpVersion";  // 0 IPv4, other IPv6
inline constexpr int kIpVersionDefault = 0;
inline constexpr const char* kHostNameKey = "HostName";
inline constexpr const char* kHostNameDefault = "localhost";
inline constexpr int kHostNameMaxLength = 1024;
inline constexpr const char* kPortNumberKey = "PortNumber";  // low 16 bits used
inline constexpr int kPortNumberDefault = 50020;
inline constexpr SettingRange kPortNumberRange = {49512, 65535};
inline constexpr const char* kConnWaitTimeKey = "ConnWaitTime";  // seconds, 0 no limit
inline constexpr int kConnWaitTimeDefault = 10;
inline constexpr SettingRange kConnWaitTimeRange = {0, 60};
inline constexpr const char* kCommWaitTimeKey = "CommWaitTime";  // seconds, 0 no wait
inline constexpr int kCommWaitTimeDefault = 10;
inline constexpr SettingRange kCommWaitTimeRange = {0, 60};
inline constexpr const char* kPermitIdKey = "PermitId";  // ASCII letters and digits
inline constexpr const char* kPermitIdDefault = "";
inline constexpr int kPermitIdMaxLength = 20;
// Wake-on-LAN of the profile's computer. Written only when set: a profile without them
// reads and saves as it always did.
inline constexpr const char* kMacAddressKey = "MacAddress";  // 01-23-45-67-89-AB or 01:23:...
inline constexpr const char* kMacAddressDefault = "";        // none: the computer is not woken
inline constexpr int kMacAddressMaxLength = 17;
inline constexpr const char* kWakeAddressKey = "WakeAddress";  // numeric IPv4 or IPv6 address
inline constexpr const char* kWakeAddressDefault = "255.255.255.255";
inline constexpr const char* kWakePortKey = "WakePort";  // UDP
inline constexpr int kWakePortDefault = 9;
inline constexpr SettingRange kWakePortRange = kAddressablePortRange;

// Taphost.ini: the keyboard server taphost, one section. Its "PortNumber" and "PermitId"
// are the keys of the same names above, with their defaults.
inline constexpr const char* kServerSection = "Server";
inline constexpr const char* kListenAddressKey = "ListenAddress";  // numeric IPv4 or IPv6
inline constexpr const char* kListenAddressDefault = "127.0.0.1";
inline constexpr const char* kAllowFromKey = "AllowFrom";  // addresses and prefixes, commas
inline constexpr const char* kAllowFromDefault = "";
inline constexpr const char* kAllowPowerKey = "AllowPower";  // 0 or 1
inline constexpr int kAllowPowerDefault = 0;
inline constexpr const char* kBackendKey = "Backend";
inline constexpr const char* kBackendDefault = "auto";
// The port taphost listens on; 0 lets the system choose a free one.
inline constexpr SettingRange kListenPortRange = {0, 65535};

// Files beside the executable.
inline constexpr const char* kCommonSettingsFileName = "Tapdeck.ini";
inline constexpr const char* kCommSettingsFileName = "Tapline.ini";
inline constexpr const char* kHostSettingsFileName = "Taphost.ini";
