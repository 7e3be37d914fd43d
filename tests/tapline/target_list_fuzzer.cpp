// Feeds arbitrary texts to the readers of --profile and --host: what they take must hold
// profile numbers in range and a host that reads back the same from its own text.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "settings/SettingsKeys.h"
#include "tapline/TargetList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::string strText(reinterpret_cast<const char*>(pData), nSize);
  std::set<int> profiles;
  bool bAll = false;
  if (ParseProfileList(strText, &profiles, &bAll)) {
    if (bAll != (strText == "all") || (profiles.empty() && !bAll)) std::abort();
    for (const int nProfile : profiles) {
      if (!kProfileRange.Contains(nProfile)) std::abort();
    }
  } else if (!profiles.empty() || bAll) {
    std::abort();
  }
  HostArgument host;
  if (ParseHostArgument(strText, 50020, &host)) {
    HostArgument again;
    if (host.strName.empty() || host.nPort == 0 ||
        !ParseHostArgument(HostArgumentText(host), 1, &again) || again.strName != host.strName ||
        again.nPort != host.nPort || again.bIpv6 != host.bIpv6) {
      std::abort();
    }
  }
  return 0;
}
