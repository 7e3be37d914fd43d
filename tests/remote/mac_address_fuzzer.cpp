// Feeds arbitrary texts to the MAC address reader: a text it takes must come back the same
// address when written in the program's form and read again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "remote/WakeOnLan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::string strText(reinterpret_cast<const char*>(pData), nSize);
  MacAddress mac;
  if (!ParseMacAddress(strText.c_str(), &mac)) return 0;
  MacAddress again;
  if (!ParseMacAddress(FormatMacAddress(mac).c_str(), &again) ||
      std::memcmp(mac.bytes, again.bytes, kMacAddressBytes) != 0) {
    std::abort();
  }
  return 0;
}
