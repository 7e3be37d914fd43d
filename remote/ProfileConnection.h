// A connection profile of Tapline.ini given to the TCP client.
#pragma once

#include "linkwire/Linkwire.h"
#include "settings/SettingsFiles.h"

// Gives link the connection settings of profile nProfile of comm: "IpVersion",
// "HostName", "PortNumber", "ConnWaitTime" and "CommWaitTime", in that order and with
// their defaults; copies its "PermitId" into pszPermitId (kPermitIdSize bytes). The
// profile's section is named in comm.m_szProfileSection, also when comm has no section for
// the profile: then it returns false and leaves link and pszPermitId as they were.
bool ApplyProfile(CTaplineFile& comm, int nProfile, CLinkwire& link, char* pszPermitId);
