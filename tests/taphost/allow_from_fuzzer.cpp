// Feeds arbitrary texts to AllowFrom's parser, and asks the filter it makes about an
// address of each family.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "taphost/AddressFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::string strText(reinterpret_cast<const char*>(pData), nSize);
  CAddressFilter filter;
  std::string strBad;
  if (!filter.Parse(strText, &strBad)) {
    if (strText.find(strBad) == std::string::npos) std::abort();
    return 0;
  }
  for (const char* pszAddress : {"192.168.1.1", "2001:db8::1", "::ffff:10.0.0.1"}) {
    SocketAddress address;
    if (!ResolveListenAddress(pszAddress, 0, &address)) std::abort();
    filter.Allows(address.Get());
  }
  return 0;
}
