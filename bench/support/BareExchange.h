// The baseline the network benches hold Linkwire against: a request sent and its reply
// received up to the line feed on a bare socket to the reference server on 127.0.0.1,
// with or without a wait for readiness (select) before each send and each receive, as
// Linkwire makes with a send/receive wait.
#pragma once

#include <cstring>

#include "linkwire/SocketLayer.h"
#include "remote/WireProtocol.h"

// Waits up to nSeconds for the socket to be readable or writable; a wait that runs out is
// no error, as in Linkwire.
inline bool WaitReady(SOCKET hSocket, bool bForWrite, int nSeconds) {
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(hSocket, &ready);
  timeval limit = {nSeconds, 0};
  return select(SelectWidth(hSocket), bForWrite ? nullptr : &ready, bForWrite ? &ready : nullptr,
                nullptr, &limit) != SOCKET_ERROR;
}

// A socket connected to the port on 127.0.0.1, or INVALID_SOCKET; the caller closes it.
inline SOCKET ConnectLoopback(unsigned short nPort) {
  sockaddr_in address;
  std::memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(nPort);
  address.sin_addr.s_addr = htonl(0x7F000001);
  const SOCKET hSocket = socket(AF_INET, SOCK_STREAM, 0);
  if (hSocket != INVALID_SOCKET &&
      connect(hSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    SocketClose(hSocket);
    return INVALID_SOCKET;
  }
  return hSocket;
}

// One exchange of the request (without its terminating NUL); nWaitSeconds above 0 waits
// for readiness that long before each send and receive. False on any failure.
inline bool BareExchange(SOCKET hSocket, const char* pszRequest, int nWaitSeconds) {
  const int nLength = static_cast<int>(std::strlen(pszRequest));
  if (nWaitSeconds > 0 && !WaitReady(hSocket, true, nWaitSeconds)) return false;
  if (send(hSocket, pszRequest, nLength, kSendFlags) != nLength) return false;
  char achReply[kReplySize];
  int nReceived = 0;
  while (nReceived == 0 || achReply[nReceived - 1] != '\n') {
    if (nWaitSeconds > 0 && !WaitReady(hSocket, false, nWaitSeconds)) return false;
    const int nCount =
        static_cast<int>(recv(hSocket, achReply + nReceived, sizeof(achReply) - nReceived, 0));
    if (nCount <= 0) return false;
    nReceived += nCount;
  }
  return true;
}
