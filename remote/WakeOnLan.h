// Wake-on-LAN: a computer that is switched off is woken through its network card, which
// watches for a magic packet (six 0xFF bytes, then the card's MAC address sixteen times)
// sent over UDP, usually to a broadcast address. A profile's wake settings are read and
// checked here for the program and tapline alike. No window code.
#pragma once

#include <cstddef>
#include <string>

#include "settings/SettingsFiles.h"

constexpr std::size_t kMacAddressBytes = 6;
constexpr std::size_t kMagicPacketSize = 6 + 16 * kMacAddressBytes;

struct MacAddress {
  unsigned char bytes[kMacAddressBytes];
};

// Reads "01-23-45-67-89-AB" or "01:23:45:67:89:ab": six pairs of hexadecimal digits in
// either case, all separated by '-' or all by ':', and nothing else; false for any other
// text.
bool ParseMacAddress(const char* pszText, MacAddress* pMac);
// The address as "01-23-45-67-89-AB".
std::string FormatMacAddress(const MacAddress& mac);
void BuildMagicPacket(const MacAddress& mac, unsigned char (&packet)[kMagicPacketSize]);

// What a profile's magic packet wakes and where it goes.
struct WakeTarget {
  MacAddress mac = {};
  std::string strAddress;  // a numeric IPv4 or IPv6 address
  unsigned short nPort = 0;
};

enum class WakeCheck {
  kReady,
  kNoMacAddress,    // "MacAddress" missing or empty
  kBadMacAddress,   // not in either form
  kBadDestination,  // "WakeAddress" no numeric address, or "WakePort" out of its range
};

// Reads "MacAddress", "WakeAddress" and "WakePort" of profile nProfile of comm, with their
// defaults, into *pTarget and checks their form; a profile without a section has no MAC
// address. The section is named in comm.m_szProfileSection, as for ApplyProfile.
WakeCheck ReadWakeTarget(CTaplineFile& comm, int nProfile, WakeTarget* pTarget);

// Sends the target's magic packet, broadcast allowed; false when it was not sent whole.
bool SendMagicPacket(const WakeTarget& target);
