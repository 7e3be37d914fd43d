// The few socket calls that differ between Windows Sockets and BSD sockets; everything
// else (getaddrinfo, socket, connect, select, send, recv, ...) is called directly.
#pragma once

#include "linkwire/Linkwire.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#define SOCKET_ERROR (-1)
#endif

// Flags for send: a peer that has gone must not raise SIGPIPE.
#ifdef _WIN32
const int kSendFlags = 0;
#else
const int kSendFlags = MSG_NOSIGNAL;
#endif

// Starts the sockets library (version 1.1); TRUE on success.
int SocketStartup();
// Ends one start-up; SOCKET_ERROR on failure.
int SocketCleanup();
// Closes the socket so that a call blocked in it on another thread returns.
int SocketClose(SOCKET hSocket);
int SocketLastError();
// Whether a non-blocking connect failed only because it is still in progress.
bool SocketConnectPending(int nError);
int SocketSetNonBlocking(SOCKET hSocket, bool bNonBlocking);
// The first argument of select for a set holding this socket alone.
inline int SelectWidth(SOCKET hSocket) { return static_cast<int>(hSocket + 1); }
