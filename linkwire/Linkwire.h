// The TCP client of the program: one connection object, created by the Linkwire library
// and used only through its virtual operations.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#else
// Built natively for the tests: a socket is a file descriptor.
typedef int SOCKET;
#define INVALID_SOCKET (-1)
#endif

class CLinkwire {
 public:
  virtual SOCKET GetSocket() = 0;
  virtual int GetIpVersion() = 0;
  virtual const char* GetHostName() = 0;
  virtual unsigned short GetPortNumber() = 0;
  virtual int GetConnWaitTime() = 0;
  virtual int GetCommWaitTime() = 0;
  virtual void SetIpVersion(const int& nIpVersion) = 0;
  virtual void SetHostName(const char* pszHostName) = 0;
  virtual void SetPortNumber(const unsigned short& nPortNumber) = 0;
  virtual void SetConnWaitTime(const int& nConnWaitTime) = 0;
  virtual void SetCommWaitTime(const int& nCommWaitTime) = 0;
  virtual int IsConnected() = 0;
  virtual int Connect() = 0;
  virtual int Disconnect() = 0;
  virtual int Receive(char* pBuffer, const int& nCapacity) = 0;
  virtual int Send(const char* pData, const int& nLength) = 0;
  // IPv4 addresses in host byte order, 0 when none is found.
  virtual unsigned int GetLocalAddress() = 0;
  virtual unsigned int GetHostAddress() = 0;
  virtual unsigned int ResolveAddress(const char* pszHostName) = 0;
  // Deleting destructor: the object is released on the library's own heap.
  virtual ~CLinkwire() {}
};

extern "C" {
// Both raise std::bad_alloc when memory runs out.
CLinkwire* CreateCLinkwire();
// The source must come from this library; the copy names the same socket.
CLinkwire* CreateCLinkwireCopy(CLinkwire* pSource);
}
