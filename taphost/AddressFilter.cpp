#include "taphost/AddressFilter.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

namespace {

std::string Trim(const std::string& strText) {
  const size_t nStart = strText.find_first_not_of(" \t");
  if (nStart == std::string::npos) return "";
  return strText.substr(nStart, strText.find_last_not_of(" \t") - nStart + 1);
}

// Whether the first nBits bits of the two byte strings agree.
bool SamePrefix(const unsigned char* pA, const unsigned char* pB, int nBits) {
  const int nBytes = nBits / 8;
  if (std::memcmp(pA, pB, static_cast<size_t>(nBytes)) != 0) return false;
  const int nRest = nBits % 8;
  if (nRest == 0) return true;
  const unsigned char chMask = static_cast<unsigned char>(0xFF << (8 - nRest));
  return ((pA[nBytes] ^ pB[nBytes]) & chMask) == 0;
}

}  // namespace

bool CAddressFilter::Parse(const std::string& strText, std::string* pBad) {
  std::vector<Range> ranges;
  if (!Trim(strText).empty()) {
    size_t nStart = 0;
    while (true) {
      const size_t nComma = strText.find(',', nStart);
      const std::string strEntry = Trim(strText.substr(nStart, nComma - nStart));
      const size_t nSlash = strEntry.find('/');
      const std::string strAddress = strEntry.substr(0, nSlash);
      Range range = {};
      range.bIPv4 = strAddress.find(':') == std::string::npos;
      const int nBits = range.bIPv4 ? 32 : 128;
      range.nPrefix = nBits;
      bool bGood =
          inet_pton(range.bIPv4 ? AF_INET : AF_INET6, strAddress.c_str(), range.abBytes) == 1;
      if (bGood && nSlash != std::string::npos) {
        const std::string strPrefix = strEntry.substr(nSlash + 1);
        bGood = !strPrefix.empty() && strPrefix.size() <= 3 &&
                strPrefix.find_first_not_of("0123456789") == std::string::npos;
        if (bGood) range.nPrefix = std::atoi(strPrefix.c_str());
        bGood = bGood && range.nPrefix <= nBits;
      }
      if (!bGood) {
        *pBad = strEntry;
        return false;
      }
      ranges.push_back(range);
      if (nComma == std::string::npos) break;
      nStart = nComma + 1;
    }
  }
  m_ranges = ranges;
  return true;
}

bool CAddressFilter::Allows(const sockaddr* pAddress) const {
  if (m_ranges.empty()) return true;
  unsigned char abBytes[16] = {};
  const bool bIPv4 = IPv4Bytes(pAddress, abBytes);
  if (!bIPv4) {
    std::memcpy(abBytes, &reinterpret_cast<const sockaddr_in6*>(pAddress)->sin6_addr, 16);
  }
  for (const Range& range : m_ranges) {
    if (range.bIPv4 == bIPv4 && SamePrefix(range.abBytes, abBytes, range.nPrefix)) return true;
  }
  return false;
}
