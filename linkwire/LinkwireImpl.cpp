#include "linkwire/LinkwireImpl.h"

#include <cstdio>
#include <cstring>

#include "linkwire/SocketLayer.h"

CLinkwireImpl::CLinkwireImpl()
    : m_hSocket(INVALID_SOCKET),
      m_nIpVersion(0),
      m_szHostName(),
      m_nPortNumber(0),
      m_nConnWaitTime(0),
      m_nCommWaitTime(0),
      m_bConnecting(false) {}

CLinkwireImpl::CLinkwireImpl(const CLinkwireImpl& source)
    : m_hSocket(source.m_hSocket.load()),
      m_nIpVersion(source.m_nIpVersion),
      m_szHostName(),
      m_nPortNumber(source.m_nPortNumber),
      m_nConnWaitTime(source.m_nConnWaitTime),
      m_nCommWaitTime(source.m_nCommWaitTime),
      m_bConnecting(false) {
  SetHostName(source.m_szHostName);
}

CLinkwireImpl::~CLinkwireImpl() {
  if (IsConnected()) Disconnect();
}

SOCKET CLinkwireImpl::GetSocket() { return m_hSocket; }
int CLinkwireImpl::GetIpVersion() { return m_nIpVersion; }
const char* CLinkwireImpl::GetHostName() { return m_szHostName; }
unsigned short CLinkwireImpl::GetPortNumber() { return m_nPortNumber; }
int CLinkwireImpl::GetConnWaitTime() { return m_nConnWaitTime; }
int CLinkwireImpl::GetCommWaitTime() { return m_nCommWaitTime; }

void CLinkwireImpl::SetIpVersion(const int& nIpVersion) { m_nIpVersion = nIpVersion; }

// A longer name is cut to what the field holds.
void CLinkwireImpl::SetHostName(const char* pszHostName) {
  std::snprintf(m_szHostName, sizeof(m_szHostName), "%s", pszHostName);
}

void CLinkwireImpl::SetPortNumber(const unsigned short& nPortNumber) {
  m_nPortNumber = nPortNumber;
}
void CLinkwireImpl::SetConnWaitTime(const int& nConnWaitTime) { m_nConnWaitTime = nConnWaitTime; }
void CLinkwireImpl::SetCommWaitTime(const int& nCommWaitTime) { m_nCommWaitTime = nCommWaitTime; }

int CLinkwireImpl::IsConnected() { return GetSocket() != INVALID_SOCKET ? 1 : 0; }

int CLinkwireImpl::Connect() {
  if (IsConnected()) return 1;
  if (!SocketStartup()) {
    SocketCleanup();
    return 0;
  }
  addrinfo hints;
  std::memset(&hints, 0, sizeof(hints));
  hints.ai_family = GetIpVersion() != 0 ? AF_INET6 : AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  char szPort[10] = {};
  std::snprintf(szPort, sizeof(szPort), "%u", static_cast<unsigned>(GetPortNumber()));
  addrinfo* pList = nullptr;
  if (getaddrinfo(GetHostName(), szPort, &hints, &pList) != 0) {
    if (pList != nullptr) freeaddrinfo(pList);
    SocketCleanup();
    return 0;
  }
  // Only the first address is tried: there is no fall-back to the others.
  const SOCKET hSocket = socket(pList->ai_family, pList->ai_socktype, pList->ai_protocol);
  if (hSocket == INVALID_SOCKET) {
    freeaddrinfo(pList);
    SocketCleanup();
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(m_connectMutex);
    m_hSocket = hSocket;
    m_bConnecting = true;
  }
  const bool bTimed = GetConnWaitTime() > 0;
  bool bConnected = false;
  if (!bTimed || SocketSetNonBlocking(hSocket, true) != SOCKET_ERROR) {
    if (connect(hSocket, pList->ai_addr, static_cast<int>(pList->ai_addrlen)) == 0) {
      bConnected = true;
    } else if (bTimed && SocketConnectPending(SocketLastError())) {
      // Windows Sockets report a failed attempt in the exception set, never as writable:
      // both are watched, so that a refusal ends the wait when it arrives.
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(hSocket, &writable);
      fd_set failed;
      FD_ZERO(&failed);
      FD_SET(hSocket, &failed);
      timeval limit = {GetConnWaitTime(), 0};
      // A Disconnect meanwhile closes the socket, which ends the wait; the handle is then
      // no longer this call's to use.
      if (select(SelectWidth(hSocket), nullptr, &writable, &failed, &limit) > 0 &&
          StillConnecting(hSocket)) {
        // Either set only says the attempt has ended; the socket's error tells how.
        int nError = 0;
        socklen_t nSize = sizeof(nError);
        bConnected = getsockopt(hSocket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nError),
                                &nSize) == 0 &&
                     nError == 0;
      }
    }
  }
  if (bConnected && bTimed && StillConnecting(hSocket)) {
    bConnected = SocketSetNonBlocking(hSocket, false) != SOCKET_ERROR;
  }
  freeaddrinfo(pList);
  {
    std::lock_guard<std::mutex> lock(m_connectMutex);
    // Taken over by a Disconnect, which has closed the socket and ended the start-up.
    if (!m_bConnecting) return 0;
    m_bConnecting = false;
    if (bConnected) return 1;
    m_hSocket = INVALID_SOCKET;
  }
  SocketClose(hSocket);
  SocketCleanup();
  return 0;
}

bool CLinkwireImpl::StillConnecting(SOCKET hSocket) {
  std::lock_guard<std::mutex> lock(m_connectMutex);
  return m_bConnecting && m_hSocket == hSocket;
}

// The handle is taken in one step, so that two Disconnects never close one socket twice
// and a Connect in progress learns that its socket is gone. A socket whose closing fails
// is not kept either: its handle may no longer name it.
int CLinkwireImpl::Disconnect() {
  SOCKET hSocket;
  {
    std::lock_guard<std::mutex> lock(m_connectMutex);
    hSocket = m_hSocket.exchange(INVALID_SOCKET);
    m_bConnecting = false;
  }
  if (hSocket == INVALID_SOCKET) return 1;
  const bool bClosed = SocketClose(hSocket) != SOCKET_ERROR;
  const bool bCleanedUp = SocketCleanup() != SOCKET_ERROR;
  return bClosed && bCleanedUp ? 1 : 0;
}

int CLinkwireImpl::WaitReady(SOCKET hSocket, bool bForWrite) {
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(hSocket, &ready);
  timeval limit = {GetCommWaitTime(), 0};
  return select(SelectWidth(hSocket), bForWrite ? nullptr : &ready, bForWrite ? &ready : nullptr,
                nullptr, &limit);
}

int CLinkwireImpl::Send(const char* pData, const int& nLength) {
  const SOCKET hSocket = GetSocket();
  if (hSocket == INVALID_SOCKET) return 0;
  int nRemaining = nLength;
  int nTotal = 0;
  while (nRemaining > 0) {
    // A wait that runs out is no error: the send then blocks.
    if (GetCommWaitTime() > 0 && WaitReady(hSocket, true) == SOCKET_ERROR) return -1;
    const int nSent = static_cast<int>(send(hSocket, pData, nRemaining, kSendFlags));
    if (nSent <= 0) break;
    nTotal += nSent;
    nRemaining -= nSent;
    pData += nSent;
  }
  return nTotal;
}

int CLinkwireImpl::Receive(char* pBuffer, const int& nCapacity) {
  const SOCKET hSocket = GetSocket();
  if (hSocket == INVALID_SOCKET) return 0;
  // A wait that runs out is no error: the receive then blocks until data, the peer's
  // close, or a Disconnect from another thread.
  if (GetCommWaitTime() > 0 && WaitReady(hSocket, false) == SOCKET_ERROR) return -1;
  const int nReceived = static_cast<int>(recv(hSocket, pBuffer, nCapacity, 0));
  return nReceived > 0 ? nReceived : 0;
}

unsigned int CLinkwireImpl::GetLocalAddress() {
  if (!SocketStartup()) {
    SocketCleanup();
    return 0;
  }
  const SOCKET hSocket = socket(AF_INET, SOCK_DGRAM, 0);
  if (hSocket == INVALID_SOCKET) {
    SocketCleanup();
    return 0;
  }
  // Connecting a datagram socket sends nothing; it only makes the system pick the route
  // and with it the local interface towards an outside address.
  sockaddr_in target;
  std::memset(&target, 0, sizeof(target));
  target.sin_family = AF_INET;
  const unsigned char abPortAndAddress[6] = {0x01, 0x00, 0x01, 0x00, 0x00, 0x7F};
  std::memcpy(&target.sin_port, abPortAndAddress, 2);
  std::memcpy(&target.sin_addr, abPortAndAddress + 2, 4);
  unsigned int nAddress = 0;
  if (connect(hSocket, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0) {
    socklen_t nSize = sizeof(target);
    if (getsockname(hSocket, reinterpret_cast<sockaddr*>(&target), &nSize) == 0) {
      nAddress = ntohl(target.sin_addr.s_addr);
    }
  }
  SocketClose(hSocket);
  SocketCleanup();
  if (nAddress == 0x7F000001 || nAddress == 0xFFFFFFFF) return 0;
  return nAddress;
}

unsigned int CLinkwireImpl::GetHostAddress() {
  char szName[512] = {};
  if (!SocketStartup()) {
    SocketCleanup();
    return 0;
  }
  const bool bNamed = gethostname(szName, sizeof(szName)) == 0;
  SocketCleanup();
  return bNamed ? ResolveAddress(szName) : 0;
}

unsigned int CLinkwireImpl::ResolveAddress(const char* pszHostName) {
  if (!SocketStartup()) {
    SocketCleanup();
    return 0;
  }
  unsigned int nAddress = 0;
  const hostent* pHost = gethostbyname(pszHostName);
  if (pHost != nullptr && pHost->h_addrtype == AF_INET && pHost->h_addr_list[0] != nullptr) {
    in_addr address;
    std::memcpy(&address, pHost->h_addr_list[0], sizeof(address));
    nAddress = ntohl(address.s_addr);
  }
  SocketCleanup();
  return nAddress;
}
