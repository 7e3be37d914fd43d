#include "remote/ProfileConnection.h"

#include <cstdio>

#include "remote/RequestRun.h"
#include "settings/SettingsKeys.h"

bool ApplyProfile(CIniFile& comm, int nProfile, CLinkwire& link, char* pszPermitId) {
  char szSection[kIniMaxName + 1];
  std::snprintf(szSection, sizeof(szSection), kProfileSectionFormat, kProfileSectionPrefix,
                nProfile);
  if (!comm.HasSection(szSection)) return false;
  link.SetIpVersion(comm.GetInt(szSection, kIpVersionKey, &kIpVersionDefault));
  char szHost[kIniMaxValue + 1];
  comm.CopyString(szSection, kHostNameKey, kHostNameDefault, szHost, sizeof(szHost));
  link.SetHostName(szHost);
  link.SetPortNumber(
      static_cast<unsigned short>(comm.GetInt(szSection, kPortNumberKey, &kPortNumberDefault)));
  link.SetConnWaitTime(comm.GetInt(szSection, kConnWaitTimeKey, &kConnWaitTimeDefault));
  link.SetCommWaitTime(comm.GetInt(szSection, kCommWaitTimeKey, &kCommWaitTimeDefault));
  comm.CopyString(szSection, kPermitIdKey, kPermitIdDefault, pszPermitId, kPermitIdSize);
  return true;
}
