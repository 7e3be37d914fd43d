// A UDP socket on a free loopback port that takes the datagrams sent to it, for the tests
// of Wake-on-LAN. Link the test with socketlayer.
#pragma once

#include <cstring>
#include <string>

#include "linkwire/SocketLayer.h"

class CUdpListener {
 public:
  CUdpListener() {
    m_bStarted = SocketStartup() != 0;
    m_hSocket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (m_hSocket == INVALID_SOCKET) return;
    sockaddr_in address;
    std::memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000001);
    socklen_t nSize = sizeof(address);
    if (bind(m_hSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&address), &nSize) == 0) {
      m_nPort = ntohs(address.sin_port);
    }
  }
  ~CUdpListener() {
    if (m_hSocket != INVALID_SOCKET) SocketClose(m_hSocket);
    if (m_bStarted) SocketCleanup();
  }
  CUdpListener(const CUdpListener&) = delete;
  CUdpListener& operator=(const CUdpListener&) = delete;

  // 0 when no port could be had.
  unsigned short Port() const { return m_nPort; }

  // The next datagram, waited for up to nSeconds; empty when none came.
  std::string Receive(long nSeconds = 15) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_hSocket, &readable);
    timeval limit = {nSeconds, 0};
    if (select(SelectWidth(m_hSocket), &readable, nullptr, nullptr, &limit) <= 0) return "";
    char achData[2048];
    const int nCount = static_cast<int>(recv(m_hSocket, achData, sizeof(achData), 0));
    return nCount > 0 ? std::string(achData, static_cast<size_t>(nCount)) : "";
  }

 private:
  bool m_bStarted = false;
  SOCKET m_hSocket = INVALID_SOCKET;
  unsigned short m_nPort = 0;
};
