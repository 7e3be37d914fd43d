/*
 * Builds the listening side of a connection from plain socket calls and the SocketLayer wrappers.
 * IPv4Bytes is the shared step that lets IsLoopbackAddress and AddressText treat an IPv4 client of
 * a dual-stack IPv6 listener as IPv4. OpenListener takes the address that ResolveListenAddress
 * fills, and a server's accepted sockets then go through SocketSetNoDelay, WaitReadable and
 * SendAll.
 */
#include "linkwire/ListenSocket.h"

#include <cstring>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/tcp.h>
#endif

// Any family but AF_INET is read as sockaddr_in6.
bool IPv4Bytes(const sockaddr* pAddress, unsigned char* pBytes) {
  static const unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  if (pAddress->sa_family == AF_INET) {
    std::memcpy(pBytes, &reinterpret_cast<const sockaddr_in*>(pAddress)->sin_addr, 4);
    return true;
  }
  const unsigned char* pIn6 = reinterpret_cast<const unsigned char*>(
      &reinterpret_cast<const sockaddr_in6*>(pAddress)->sin6_addr);
  // A mapped address starts with these 12 prefix bytes, and its IPv4 address is the last 4.
  if (std::memcmp(pIn6, kMappedPrefix, sizeof(kMappedPrefix)) != 0) return false;
  std::memcpy(pBytes, pIn6 + 12, 4);
  return true;
}

bool ResolveListenAddress(const char* pszAddress, unsigned short nPort, SocketAddress* pAddress) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICHOST keeps getaddrinfo from a name lookup, so a host name fails instead of
  // resolving.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* pList = nullptr;
  const std::string strPort = std::to_string(nPort);
  if (getaddrinfo(pszAddress, strPort.c_str(), &hints, &pList) != 0) return false;
  // Only the first result is kept, and only when it fits the storage; otherwise false is returned
  // after the list is freed.
  const bool bFits = pList->ai_addrlen <= sizeof(pAddress->storage);
  if (bFits) {
    std::memcpy(&pAddress->storage, pList->ai_addr, pList->ai_addrlen);
    pAddress->nLength = static_cast<socklen_t>(pList->ai_addrlen);
  }
  freeaddrinfo(pList);
  return bFits;
}

bool IsLoopbackAddress(const sockaddr* pAddress) {
  unsigned char abIPv4[4];
  if (IPv4Bytes(pAddress, abIPv4)) return abIPv4[0] == 127;
  static const unsigned char abLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(pAddress)->sin6_addr, abLoopback, 16) ==
         0;
}

std::string AddressText(const sockaddr* pAddress) {
  char szText[INET6_ADDRSTRLEN] = {};
  unsigned char abIPv4[4];
  const bool bIPv4 = IPv4Bytes(pAddress, abIPv4);
  const void* pBytes = bIPv4 ? static_cast<const void*>(abIPv4)
                             : &reinterpret_cast<const sockaddr_in6*>(pAddress)->sin6_addr;
  // A buffer of INET6_ADDRSTRLEN bytes holds the longest text of either family; "?" marks a failed
  // conversion.
  if (inet_ntop(bIPv4 ? AF_INET : AF_INET6, pBytes, szText, sizeof(szText)) == nullptr) {
    return "?";
  }
  return szText;
}

SOCKET OpenListener(const SocketAddress& address, int nBacklog, unsigned short* pPort,
                    int* pError) {
  const sockaddr* pAddress = address.Get();
  SOCKET hListen = socket(pAddress->sa_family, SOCK_STREAM, IPPROTO_TCP);
  if (hListen == INVALID_SOCKET) {
    *pError = SocketLastError();
    return INVALID_SOCKET;
  }
  const int nOn = 1;
  const int nOff = 0;
#ifndef _WIN32
  // Lets a restarted server take its port at once (on Windows this would let two
  // servers share it).
  setsockopt(hListen, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof(nOn));
#else
  // No other program may bind the same port while this one listens there.
  setsockopt(hListen, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&nOn),
             sizeof(nOn));
#endif
  // Clearing IPV6_V6ONLY makes an IPv6 listener take IPv4 clients as mapped addresses, whatever
  // the system default.
  if (pAddress->sa_family == AF_INET6) {
    setsockopt(hListen, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&nOff),
               sizeof(nOff));
  }
  // bound receives the address actually bound, so that a request for port 0 still reports the port
  // the system picked, in host order after ntohs.
  SocketAddress bound;
  // getsockname reads nLength as the room in storage and writes back the length it used, so it
  // must be set first.
  bound.nLength = sizeof(bound.storage);
  // The error is read before SocketClose, whose own calls could replace it.
  if (bind(hListen, pAddress, static_cast<int>(address.nLength)) != 0 ||
      listen(hListen, nBacklog) != 0 ||
      getsockname(hListen, reinterpret_cast<sockaddr*>(&bound.storage), &bound.nLength) != 0) {
    *pError = SocketLastError();
    SocketClose(hListen);
    return INVALID_SOCKET;
  }
  *pPort = ntohs(bound.storage.ss_family == AF_INET
                     ? reinterpret_cast<const sockaddr_in*>(&bound.storage)->sin_port
                     : reinterpret_cast<const sockaddr_in6*>(&bound.storage)->sin6_port);
  return hListen;
}

void SocketSetNoDelay(SOCKET hSocket) {
  const int nOn = 1;
  // TCP_NODELAY turns off Nagle's algorithm, which holds a small write back until earlier data is
  // acknowledged.
  setsockopt(hSocket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&nOn), sizeof(nOn));
}

bool WaitReadable(SOCKET hSocket, int nMilliseconds) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(hSocket, &readable);
  // Milliseconds are split into seconds and microseconds: 1500 gives 1 second and 500000
  // microseconds.
  timeval limit = {nMilliseconds / 1000, (nMilliseconds % 1000) * 1000};
  // select returns 0 when the time ran out and SOCKET_ERROR when it failed; both give false.
  return select(SelectWidth(hSocket), &readable, nullptr, nullptr, &limit) > 0;
}

bool SendAll(SOCKET hSocket, const char* pData, size_t nLength) {
  while (nLength > 0) {
    // send may take only part of the bytes, so the loop goes on from where it stopped; 0 or an
    // error ends it with false.
    const int nSent = static_cast<int>(send(hSocket, pData, static_cast<int>(nLength), kSendFlags));
    if (nSent <= 0) return false;
    pData += nSent;
    nLength -= static_cast<size_t>(nSent);
  }
  return true;
}
