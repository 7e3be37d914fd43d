// The computers that one tapline command runs on, as the command line names them: profiles
// of Tapline.ini by number, range or all (--profile), and computers without a profile by
// name and port (--host).
#pragma once

#include <set>
#include <string>

// Reads a --profile value into *pProfiles: "all" (then *pAll is set), or profile numbers
// and ranges of numbers ("3-5") joined by commas ("1,3-5"), each number of kProfileRange
// and written in decimal digits alone. A number named twice counts once. False for any
// other text, and then nothing is added.
bool ParseProfileList(const std::string& strList, std::set<int>* pProfiles, bool* pAll);

// A computer that --host names.
struct HostArgument {
  std::string strName;
  unsigned short nPort = 0;
  bool bIpv6 = false;  // the name is an IPv6 address
};

// Reads a --host value: NAME or NAME:PORT, an IPv6 address alone or in brackets
// ("[::1]:50020"); without a port, nDefaultPort. The port is one of kAddressablePortRange.
// False for an empty name, a name with a bracket in it, or a bad port.
bool ParseHostArgument(const std::string& strText, unsigned short nDefaultPort,
                       HostArgument* pHost);

// The host as --host takes it back: "pc-09:50020", "[::1]:50020".
std::string HostArgumentText(const HostArgument& host);
