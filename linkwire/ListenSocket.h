// The listening side of a TCP connection, for the keyboard servers: a numeric address to
// listen on, the listening socket, whether an address is loopback, an address as text,
// and the waits and sends of a server's connection.
#pragma once

#include <cstddef>
#include <string>

#include "linkwire/SocketLayer.h"

// A socket address of either family, as getaddrinfo, accept and getpeername fill it.
struct SocketAddress {
  sockaddr_storage storage = {};
  socklen_t nLength = 0;

  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// The address to listen on from a numeric IPv4 or IPv6 address text ("127.0.0.1", "::")
// and a port; false when the text is no numeric address.
bool ResolveListenAddress(const char* pszAddress, unsigned short nPort, SocketAddress* pAddress);

// The IPv4 address, 4 bytes in network order, that the address is or maps into IPv6;
// false for any other IPv6 address.
bool IPv4Bytes(const sockaddr* pAddress, unsigned char* pBytes);

// Whether the address is a loopback address: 127.0.0.0/8, ::1, or 127.0.0.0/8 mapped into
// IPv6.
bool IsLoopbackAddress(const sockaddr* pAddress);

// The address without its port: "192.0.2.1", "::1"; an IPv4 address mapped into IPv6
// (a client of a listener on "::") as the IPv4 address.
std::string AddressText(const sockaddr* pAddress);

// A socket bound to the address and listening; an IPv6 one takes IPv4 clients too.
// *pPort receives the port bound (the one the system chose, for port 0). INVALID_SOCKET
// on failure, with the error in *pError.
SOCKET OpenListener(const SocketAddress& address, int nBacklog, unsigned short* pPort, int* pError);

// Sends the bytes of a reply that goes out at once, also in pieces, as it is written.
void SocketSetNoDelay(SOCKET hSocket);

// Waits up to nMilliseconds for the socket to be readable (or closed); false when the
// time passed first or the wait failed.
bool WaitReadable(SOCKET hSocket, int nMilliseconds);

// Sends all the bytes; false when the connection failed before they were all taken.
bool SendAll(SOCKET hSocket, const char* pData, size_t nLength);
