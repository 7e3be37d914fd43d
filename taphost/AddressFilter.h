// The addresses that AllowFrom lets connect: single addresses and prefixes of either
// family, "192.168.1.0/24, 192.0.2.7, 2001:db8::/32". An IPv4 client of a listener on
// "::" arrives as an IPv4 address mapped into IPv6 and is taken as the IPv4 address.
#pragma once

#include <string>
#include <vector>

#include "linkwire/ListenSocket.h"

class CAddressFilter {
 public:
  // Replaces the ranges with those of the text, entries separated by commas, blanks
  // around them allowed; an empty text lets every address in. False, with the entry in
  // *pBad, when an entry is no numeric address or its prefix length is beyond its family.
  bool Parse(const std::string& strText, std::string* pBad);
  bool LetsAllIn() const { return m_ranges.empty(); }
  bool Allows(const sockaddr* pAddress) const;

 private:
  struct Range {
    bool bIPv4;
    unsigned char abBytes[16];  // the first 4 for IPv4
    int nPrefix;                // leading bits that must match
  };
  std::vector<Range> m_ranges;
};
