// The one implementation of CLinkwire: a blocking TCP stream socket with optional
// readiness waits.
#pragma once

#include <atomic>
#include <mutex>

#include "linkwire/Linkwire.h"

class CLinkwireImpl : public CLinkwire {
 public:
  CLinkwireImpl();
  CLinkwireImpl(const CLinkwireImpl& source);
  CLinkwireImpl& operator=(const CLinkwireImpl&) = delete;
  ~CLinkwireImpl() override;

  SOCKET GetSocket() override;
  int GetIpVersion() override;
  const char* GetHostName() override;
  unsigned short GetPortNumber() override;
  int GetConnWaitTime() override;
  int GetCommWaitTime() override;
  void SetIpVersion(const int& nIpVersion) override;
  void SetHostName(const char* pszHostName) override;
  void SetPortNumber(const unsigned short& nPortNumber) override;
  void SetConnWaitTime(const int& nConnWaitTime) override;
  void SetCommWaitTime(const int& nCommWaitTime) override;
  int IsConnected() override;
  int Connect() override;
  int Disconnect() override;
  int Receive(char* pBuffer, const int& nCapacity) override;
  int Send(const char* pData, const int& nLength) override;
  unsigned int GetLocalAddress() override;
  unsigned int GetHostAddress() override;
  unsigned int ResolveAddress(const char* pszHostName) override;

 private:
  // Waits up to m_nCommWaitTime seconds for the socket to be readable (or writable);
  // SOCKET_ERROR when the wait itself fails.
  int WaitReady(SOCKET hSocket, bool bForWrite);
  // Whether Connect still owns hSocket, the handle it is connecting: a Disconnect
  // meanwhile takes it over.
  bool StillConnecting(SOCKET hSocket);

  // Atomic because a Disconnect on one thread ends a Send or Receive waiting on another;
  // each call reads it once and uses that handle throughout.
  std::atomic<SOCKET> m_hSocket;
  int m_nIpVersion;
  char m_szHostName[512];
  unsigned short m_nPortNumber;
  int m_nConnWaitTime;
  int m_nCommWaitTime;
  // Set while Connect owns m_hSocket, from making the socket until it returns. The lock
  // makes the hand-over between Connect and Disconnect one step; it is never held while
  // waiting.
  bool m_bConnecting;
  std::mutex m_connectMutex;
};
