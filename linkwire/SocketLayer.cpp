#include "linkwire/SocketLayer.h"

#ifdef _WIN32

#include <mutex>

namespace {

// Wine counts start-ups without a lock, and the cleanup that takes the count to zero
// closes every socket of the process: start-ups and cleanups on several threads at once
// (connections side by side) must not interleave.
std::mutex& StartupMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

int SocketStartup() {
  std::lock_guard<std::mutex> lock(StartupMutex());
  WSADATA data;
  return WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

int SocketCleanup() {
  std::lock_guard<std::mutex> lock(StartupMutex());
  return WSACleanup();
}

// Windows ends a blocked call when its socket is closed.
int SocketClose(SOCKET hSocket) { return closesocket(hSocket); }

int SocketLastError() { return WSAGetLastError(); }

bool SocketConnectPending(int nError) { return nError == WSAEWOULDBLOCK; }

int SocketSetNonBlocking(SOCKET hSocket, bool bNonBlocking) {
  u_long nMode = bNonBlocking ? 1 : 0;
  return ioctlsocket(hSocket, FIONBIO, &nMode);
}

#else

#include <fcntl.h>
#include <cerrno>

int SocketStartup() { return 1; }

int SocketCleanup() { return 0; }

// Linux does not wake a thread blocked in recv when the descriptor is closed; shutting
// the connection down first does.
int SocketClose(SOCKET hSocket) {
  shutdown(hSocket, SHUT_RDWR);
  return close(hSocket);
}

int SocketLastError() { return errno; }

bool SocketConnectPending(int nError) { return nError == EINPROGRESS; }

int SocketSetNonBlocking(SOCKET hSocket, bool bNonBlocking) {
  int nFlags = fcntl(hSocket, F_GETFL);
  if (nFlags == -1) return SOCKET_ERROR;
  nFlags = bNonBlocking ? (nFlags | O_NONBLOCK) : (nFlags & ~O_NONBLOCK);
  return fcntl(hSocket, F_SETFL, nFlags);
}

#endif
