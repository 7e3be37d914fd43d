/*
 * Checks and formats MAC address text, builds the magic packet, and reads and sends a profile's
 * wake target. ReadWakeTarget fills a WakeTarget from the profile's settings and resolves its
 * address once to prove it numeric. SendMagicPacket resolves it again, opens a UDP socket of that
 * family and sends the whole packet in one sendto. Each of the two starts the sockets library for
 * its own call through CSocketsStarted, and every list ResolveNumeric returns is freed by its
 * caller.
 */
#include "remote/WakeOnLan.h"

#include <cstdio>
#include <cstring>

#include "linkwire/SocketLayer.h"
#include "settings/SettingsKeys.h"

namespace {

// Gives 0 to 15 for a hexadecimal digit of either case and -1 for anything else; 'b' gives 11.
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// The first address that the numeric address and port stand for, in a list to be freed
// with freeaddrinfo; null when the text is no numeric address. The sockets library is
// started by the caller.
addrinfo* ResolveNumeric(const std::string& strAddress, unsigned short nPort) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  // Never a name lookup, which could keep the window waiting.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  char szPort[8];
  std::snprintf(szPort, sizeof(szPort), "%u", static_cast<unsigned>(nPort));
  addrinfo* pList = nullptr;
  if (getaddrinfo(strAddress.c_str(), szPort, &hints, &pList) != 0) return nullptr;
  return pList;
}

// The sockets library for the length of one call.
class CSocketsStarted {
 public:
  // SocketCleanup runs only when SocketStartup returned nonzero, so a start that failed is never
  // cleaned up.
  CSocketsStarted() : m_bStarted(SocketStartup() != 0) {}
  ~CSocketsStarted() {
    if (m_bStarted) SocketCleanup();
  }
  CSocketsStarted(const CSocketsStarted&) = delete;
  CSocketsStarted& operator=(const CSocketsStarted&) = delete;
  bool Started() const { return m_bStarted; }

 private:
  const bool m_bStarted;
};

}  // namespace

bool ParseMacAddress(const char* pszText, MacAddress* pMac) {
  // Six pairs and five separators make 17 characters; any other length, empty text included, fails
  // before a pair is read.
  if (std::strlen(pszText) != 3 * kMacAddressBytes - 1) return false;
  // The third character fixes the separator, so mixed text such as "01-23:45-..." fails at its
  // first differing separator.
  const char chSeparator = pszText[2];
  if (chSeparator != '-' && chSeparator != ':') return false;
  MacAddress mac;
  for (std::size_t i = 0; i < kMacAddressBytes; ++i) {
    const char* pPair = pszText + 3 * i;
    const int nHigh = HexDigit(pPair[0]);
    const int nLow = HexDigit(pPair[1]);
    if (nHigh < 0 || nLow < 0) return false;
    // The last pair has no separator after it; its pPair[2] is the terminating NUL.
    if (i + 1 < kMacAddressBytes && pPair[2] != chSeparator) return false;
    // "AB" gives 10 * 16 + 11 = 171.
    mac.bytes[i] = static_cast<unsigned char>(nHigh * 16 + nLow);
  }
  *pMac = mac;
  return true;
}

std::string FormatMacAddress(const MacAddress& mac) {
  // 17 characters and the NUL fill exactly 3 * 6 = 18 bytes.
  char szText[3 * kMacAddressBytes];
  std::snprintf(szText, sizeof(szText), "%02X-%02X-%02X-%02X-%02X-%02X", mac.bytes[0], mac.bytes[1],
                mac.bytes[2], mac.bytes[3], mac.bytes[4], mac.bytes[5]);
  return szText;
}

void BuildMagicPacket(const MacAddress& mac, unsigned char (&packet)[kMagicPacketSize]) {
  // 102 - 16 * 6 leaves the first 6 bytes for 0xFF.
  std::memset(packet, 0xFF, kMagicPacketSize - 16 * kMacAddressBytes);
  for (std::size_t i = 0; i < 16; ++i) {
    // Copy i goes to offset 102 - (16 - i) * 6 = 6 + 6 * i, so copies 0 to 15 fill offsets 6 to
    // 101 in order.
    std::memcpy(packet + kMagicPacketSize - (16 - i) * kMacAddressBytes, mac.bytes,
                kMacAddressBytes);
  }
}

WakeCheck ReadWakeTarget(CTaplineFile& comm, int nProfile, WakeTarget* pTarget) {
  // The name overwrites whatever section comm's buffer named before.
  char* szSection = comm.m_szProfileSection;
  if (!FormatProfileSection(nProfile, szSection, sizeof(comm.m_szProfileSection))) {
    return WakeCheck::kNoMacAddress;
  }
  char szText[kIniMaxValue + 1];
  comm.CopyString(szSection, kMacAddressKey, kMacAddressDefault, szText, sizeof(szText));
  // An empty value counts as missing, not as malformed.
  if (szText[0] == '\0') return WakeCheck::kNoMacAddress;
  if (!ParseMacAddress(szText, &pTarget->mac)) return WakeCheck::kBadMacAddress;
  comm.CopyString(szSection, kWakeAddressKey, kWakeAddressDefault, szText, sizeof(szText));
  pTarget->strAddress = szText;
  const int nPort = comm.GetInt(szSection, kWakePortKey, &kWakePortDefault);
  if (!kWakePortRange.Contains(nPort)) return WakeCheck::kBadDestination;
  pTarget->nPort = static_cast<unsigned short>(nPort);
  // A failed start of the sockets library also reports kBadDestination; the list is freed at once
  // since only a successful resolution matters here.
  const CSocketsStarted sockets;
  addrinfo* pList =
      sockets.Started() ? ResolveNumeric(pTarget->strAddress, pTarget->nPort) : nullptr;
  if (pList == nullptr) return WakeCheck::kBadDestination;
  freeaddrinfo(pList);
  return WakeCheck::kReady;
}

bool SendMagicPacket(const WakeTarget& target) {
  const CSocketsStarted sockets;
  if (!sockets.Started()) return false;
  addrinfo* pList = ResolveNumeric(target.strAddress, target.nPort);
  if (pList == nullptr) return false;
  bool bSent = false;
  // The socket takes the first resolved address's family, so an IPv6 literal gets an IPv6 socket.
  const SOCKET hSocket = socket(pList->ai_family, pList->ai_socktype, pList->ai_protocol);
  if (hSocket != INVALID_SOCKET) {
    const int nOn = 1;
    // Needed for a broadcast address; of no effect on any other (nor on IPv6, which has none).
    if (pList->ai_family == AF_INET) {
      setsockopt(hSocket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&nOn),
                 sizeof(nOn));
    }
    unsigned char packet[kMagicPacketSize];
    BuildMagicPacket(target.mac, packet);
    const int nSent =
        static_cast<int>(sendto(hSocket, reinterpret_cast<const char*>(packet), sizeof(packet),
                                kSendFlags, pList->ai_addr, static_cast<int>(pList->ai_addrlen)));
    // A failed send (negative) or a short one counts as not sent.
    bSent = nSent == static_cast<int>(sizeof(packet));
    // The socket is closed whether or not the send succeeded, before the list is freed.
    SocketClose(hSocket);
  }
  freeaddrinfo(pList);
  return bSent;
}
