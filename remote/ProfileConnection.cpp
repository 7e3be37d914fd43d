#include "remote/ProfileConnection.h"

#include "remote/RequestRun.h"
#include "settings/SettingsKeys.h"

bool ApplyProfile(CTaplineFile& comm, int nProfile, CLinkwire& link, char* pszPermitId) {
  char* szSection = comm.m_szProfileSection;
  if (!FormatProfileSection(nProfile, szSection, sizeof(comm.m_szProfileSection)) ||
      !comm.HasSection(szSection)) {
    return false;
  }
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
