// A connection profile of Tapline.ini given to the TCP client.
#pragma once

#include "linkwire/Linkwire.h"
#include "settings/IniFile.h"

// Gives link the connection settings of profile nProfile (section "CommProp" and the
// number in two digits) of comm: "IpVersion", "HostName", "PortNumber", "ConnWaitTime"
// and "CommWaitTime", in that order and with their defaults; copies its "PermitId" into
// pszPermitId (kPermitIdSize bytes). False, with nothing changed, when comm has no section
// for the profile.
bool ApplyProfile(CIniFile& comm, int nProfile, CLinkwire& link, char* pszPermitId);
