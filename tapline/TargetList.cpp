/*
 * Turns --profile and --host values into profile numbers and host name and port pairs, and a host
 * back into text. ParseProfileList splits on commas and reads each item as a number or a dash
 * range through ReadNumber. It fills a local set first, so a failure adds nothing.
 * ParseHostArgument tells bracketed IPv6, single-colon NAME:PORT and bare names apart, then checks
 * the name and port.
 */
#include "tapline/TargetList.h"

#include "settings/SettingsKeys.h"

namespace {

// A number of decimal digits alone, within range.
bool ReadNumber(const std::string& strText, const SettingRange& range, int* pValue) {
  // Nine digits at most keep the sum far inside long long before the range check.
  if (strText.empty() || strText.size() > 9) return false;
  long long nValue = 0;
  for (const char ch : strText) {
    if (ch < '0' || ch > '9') return false;
    nValue = nValue * 10 + (ch - '0');
  }
  if (!range.Contains(nValue)) return false;
  *pValue = static_cast<int>(nValue);
  return true;
}

}  // namespace

bool ParseProfileList(const std::string& strList, std::set<int>* pProfiles, bool* pAll) {
  if (strList == "all") {
    *pAll = true;
    return true;
  }
  std::set<int> profiles;
  size_t nStart = 0;
  while (true) {
    const size_t nComma = strList.find(',', nStart);
    // With no comma left, nComma is npos and substr takes the rest; an empty item ("1,,2", a
    // trailing comma) fails in ReadNumber.
    const std::string strItem = strList.substr(nStart, nComma - nStart);
    const size_t nDash = strItem.find('-');
    int nFirst = 0;
    int nLast = 0;
    if (nDash == std::string::npos) {
      if (!ReadNumber(strItem, kProfileRange, &nFirst)) return false;
      nLast = nFirst;
    } else if (!ReadNumber(strItem.substr(0, nDash), kProfileRange, &nFirst) ||
               !ReadNumber(strItem.substr(nDash + 1), kProfileRange, &nLast) || nFirst > nLast) {
      return false;
    }
    for (int n = nFirst; n <= nLast; ++n) profiles.insert(n);
    if (nComma == std::string::npos) break;
    nStart = nComma + 1;
  }
  pProfiles->insert(profiles.begin(), profiles.end());
  return true;
}

bool ParseHostArgument(const std::string& strText, unsigned short nDefaultPort,
                       HostArgument* pHost) {
  HostArgument host;
  std::string strPort;
  // "[::1]:50020" gives the name "::1" and the rest ":50020"; "[::1]x" fails.
  if (!strText.empty() && strText[0] == '[') {
    const size_t nClose = strText.find(']');
    if (nClose == std::string::npos) return false;
    host.strName = strText.substr(1, nClose - 1);
    host.bIpv6 = true;
    const std::string strRest = strText.substr(nClose + 1);
    if (!strRest.empty()) {
      if (strRest[0] != ':') return false;
      strPort = strRest.substr(1);
      if (strPort.empty()) return false;
    }
  } else {
    const size_t nColon = strText.find(':');
    // Exactly one colon splits "pc-09:50020"; a second colon means an unbracketed IPv6 address.
    if (nColon != std::string::npos && strText.find(':', nColon + 1) == std::string::npos) {
      host.strName = strText.substr(0, nColon);
      strPort = strText.substr(nColon + 1);
      if (strPort.empty()) return false;
    } else {
      // No colon, or several: an IPv6 address without a port.
      host.strName = strText;
      host.bIpv6 = nColon != std::string::npos;
    }
  }
  if (host.strName.empty() || host.strName.find_first_of("[]") != std::string::npos) return false;
  // ReadNumber writes only on success, so nDefaultPort stays when no port was given.
  int nPort = nDefaultPort;
  if (!strPort.empty() && !ReadNumber(strPort, kAddressablePortRange, &nPort)) return false;
  host.nPort = static_cast<unsigned short>(nPort);
  *pHost = host;
  return true;
}

std::string HostArgumentText(const HostArgument& host) {
  const std::string strName = host.bIpv6 ? "[" + host.strName + "]" : host.strName;
  return strName + ":" + std::to_string(host.nPort);
}
