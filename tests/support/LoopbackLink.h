// Points a Linkwire connection at a reference server on 127.0.0.1 over IPv4, with waits of
// five seconds for the connection and for each send and receive.
#pragma once

#include "linkwire/Linkwire.h"

inline void PointAtLoopback(CLinkwire& link, unsigned short nPort) {
  const int nIpVersion = 0;
  const int nWait = 5;
  link.SetIpVersion(nIpVersion);
  link.SetHostName("127.0.0.1");
  link.SetPortNumber(nPort);
  link.SetConnWaitTime(nWait);
  link.SetCommWaitTime(nWait);
}
