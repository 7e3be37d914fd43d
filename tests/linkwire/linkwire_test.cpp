#include "linkwire/Linkwire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "linkwire/SocketLayer.h"

namespace {

typedef std::unique_ptr<CLinkwire> LinkPtr;

// A socket bound to a free port of a loopback address; listening unless told otherwise,
// so that a connection to a bound but silent port is refused.
class CLoopbackPort {
 public:
  CLoopbackPort(int nFamily, bool bListen) {
    SocketStartup();
    m_hSocket = socket(nFamily, SOCK_STREAM, 0);
    sockaddr_storage address;
    std::memset(&address, 0, sizeof(address));
    socklen_t nSize;
    if (nFamily == AF_INET) {
      sockaddr_in* pIn = reinterpret_cast<sockaddr_in*>(&address);
      pIn->sin_family = AF_INET;
      pIn->sin_addr.s_addr = htonl(0x7F000001);
      nSize = sizeof(sockaddr_in);
    } else {
      sockaddr_in6* pIn6 = reinterpret_cast<sockaddr_in6*>(&address);
      pIn6->sin6_family = AF_INET6;
      pIn6->sin6_addr.s6_addr[15] = 1;
      nSize = sizeof(sockaddr_in6);
    }
    EXPECT_EQ(0, bind(m_hSocket, reinterpret_cast<sockaddr*>(&address), nSize));
    if (bListen) {
      EXPECT_EQ(0, listen(m_hSocket, 4));
    }
    EXPECT_EQ(0, getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&address), &nSize));
    m_nPort = ntohs(nFamily == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                       : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  ~CLoopbackPort() {
    if (m_hPeer != INVALID_SOCKET) SocketClose(m_hPeer);
    SocketClose(m_hSocket);
    SocketCleanup();
  }
  unsigned short Port() const { return m_nPort; }
  // The server's end of the next connection.
  SOCKET Accept() {
    m_hPeer = accept(m_hSocket, nullptr, nullptr);
    return m_hPeer;
  }
  void ClosePeer() {
    SocketClose(m_hPeer);
    m_hPeer = INVALID_SOCKET;
  }

 private:
  SOCKET m_hSocket;
  SOCKET m_hPeer = INVALID_SOCKET;
  unsigned short m_nPort = 0;
};

LinkPtr MakeLink(int nIpVersion, const char* pszHost, unsigned short nPort, int nConnWait,
                 int nCommWait = 0) {
  LinkPtr link(CreateCLinkwire());
  link->SetIpVersion(nIpVersion);
  link->SetHostName(pszHost);
  link->SetPortNumber(nPort);
  link->SetConnWaitTime(nConnWait);
  link->SetCommWaitTime(nCommWait);
  return link;
}

TEST(Linkwire, NewObjectIsEmptyAndSettersOnlyStore) {
  LinkPtr link(CreateCLinkwire());
  EXPECT_EQ(INVALID_SOCKET, link->GetSocket());
  EXPECT_EQ(0, link->IsConnected());
  EXPECT_STREQ("", link->GetHostName());
  EXPECT_EQ(0, link->GetIpVersion() + link->GetPortNumber() + link->GetConnWaitTime() +
                   link->GetCommWaitTime());
  link = MakeLink(1, "example.invalid", 50020, 10, 20);
  EXPECT_EQ(1, link->GetIpVersion());
  EXPECT_STREQ("example.invalid", link->GetHostName());
  EXPECT_EQ(50020, link->GetPortNumber());
  EXPECT_EQ(10, link->GetConnWaitTime());
  EXPECT_EQ(20, link->GetCommWaitTime());
  EXPECT_EQ(0, link->IsConnected());
  // A name longer than the field is cut to 511 bytes.
  link->SetHostName(std::string(600, 'h').c_str());
  EXPECT_EQ(std::string(511, 'h'), link->GetHostName());
}

TEST(Linkwire, ConnectsOverEitherFamilyWithAndWithoutAWait) {
  const struct {
    int nFamily;
    int nIpVersion;
    const char* pszHost;
    int nConnWait;
  } cases[] = {{AF_INET, 0, "127.0.0.1", 0},
               {AF_INET, 0, "127.0.0.1", 5},
               {AF_INET, 0, "localhost", 5},
               {AF_INET6, 1, "::1", 0},
               {AF_INET6, 1, "::1", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pszHost) + " wait " + std::to_string(c.nConnWait));
    CLoopbackPort server(c.nFamily, true);
    LinkPtr link = MakeLink(c.nIpVersion, c.pszHost, server.Port(), c.nConnWait);
    ASSERT_EQ(1, link->Connect());
    EXPECT_EQ(1, link->IsConnected());
    EXPECT_NE(INVALID_SOCKET, server.Accept());
    // Connected already: new settings wait for the next connection.
    const SOCKET hSocket = link->GetSocket();
    link->SetPortNumber(1);
    EXPECT_EQ(1, link->Connect());
    EXPECT_EQ(hSocket, link->GetSocket());
    EXPECT_EQ(1, link->Disconnect());
    EXPECT_EQ(0, link->IsConnected());
    EXPECT_EQ(1, link->Disconnect());
  }
}

TEST(Linkwire, FailsWithoutAConnectionLeft) {
  CLoopbackPort v4(AF_INET, true);
  CLoopbackPort v6(AF_INET6, true);
  CLoopbackPort silent(AF_INET, false);
  const struct {
    const char* pszWhy;
    int nIpVersion;
    const char* pszHost;
    unsigned short nPort;
    int nConnWait;
  } cases[] = {
      {"IPv4 asked, IPv6 address", 0, "::1", v6.Port(), 0},
      {"IPv6 asked, IPv4 address", 1, "127.0.0.1", v4.Port(), 5},
      {"name does not resolve", 0, "no-such-host.invalid", v4.Port(), 0},
      {"name does not resolve, wait", 1, "no-such-host.invalid", v6.Port(), 5},
      {"refused", 0, "127.0.0.1", silent.Port(), 0},
      // Writable after a non-blocking connect does not mean connected.
      {"refused, wait", 0, "127.0.0.1", silent.Port(), 1},
  };
  for (const auto& c : cases) {
    LinkPtr link = MakeLink(c.nIpVersion, c.pszHost, c.nPort, c.nConnWait);
    EXPECT_EQ(0, link->Connect()) << c.pszWhy;
    EXPECT_EQ(0, link->IsConnected()) << c.pszWhy;
    EXPECT_EQ(INVALID_SOCKET, link->GetSocket()) << c.pszWhy;
  }
  // The failures left the sockets library as it was: a good connection still works.
  LinkPtr link = MakeLink(0, "127.0.0.1", v4.Port(), 5);
  EXPECT_EQ(1, link->Connect());
}

TEST(Linkwire, SendsAndReceivesWithAndWithoutAReadinessWait) {
  for (int nCommWait : {0, 1}) {
    SCOPED_TRACE(nCommWait);
    CLoopbackPort server(AF_INET, true);
    LinkPtr link = MakeLink(0, "127.0.0.1", server.Port(), 5, nCommWait);
    char achBuffer[64] = {};
    EXPECT_EQ(0, link->Send("6,3,9014", 8));
    EXPECT_EQ(0, link->Receive(achBuffer, sizeof(achBuffer)));
    ASSERT_EQ(1, link->Connect());
    const SOCKET hPeer = server.Accept();
    EXPECT_EQ(0, link->Send("", 0));
    EXPECT_EQ(8, link->Send("6,3,9014", 8));
    char achRequest[16] = {};
    int nTaken = 0;
    while (nTaken < 8) {
      const int nCount = static_cast<int>(recv(hPeer, achRequest + nTaken, 8 - nTaken, 0));
      ASSERT_GT(nCount, 0);
      nTaken += nCount;
    }
    EXPECT_STREQ("6,3,9014", achRequest);
    ASSERT_EQ(5, send(hPeer, "1,0\n!", 5, kSendFlags));
    // The reply may come in pieces; each Receive takes what has arrived.
    std::string strReply;
    while (strReply.size() < 5) {
      const int nCount = link->Receive(achBuffer, sizeof(achBuffer));
      ASSERT_GT(nCount, 0);
      strReply.append(achBuffer, static_cast<size_t>(nCount));
    }
    EXPECT_EQ("1,0\n!", strReply);
    server.ClosePeer();
    EXPECT_EQ(0, link->Receive(achBuffer, sizeof(achBuffer)));
    EXPECT_EQ(1, link->IsConnected());
  }
}

TEST(Linkwire, DisconnectFromAnotherThreadEndsABlockedReceive) {
  CLoopbackPort server(AF_INET, true);
  LinkPtr link = MakeLink(0, "127.0.0.1", server.Port(), 5, 1);
  ASSERT_EQ(1, link->Connect());
  server.Accept();
  int nReceived = 1;
  std::thread worker([&] {
    char achBuffer[64];
    nReceived = link->Receive(achBuffer, sizeof(achBuffer));
  });
  // Give the worker time to block; the outcome does not depend on it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(1, link->Disconnect());
  worker.join();
  EXPECT_LE(nReceived, 0);
  EXPECT_EQ(0, link->IsConnected());
}

TEST(Linkwire, CopyTakesTheSettingsAndTheSameSocket) {
  CLoopbackPort server(AF_INET, true);
  LinkPtr link = MakeLink(0, "127.0.0.1", server.Port(), 5, 7);
  LinkPtr unconnected(CreateCLinkwireCopy(link.get()));
  EXPECT_EQ(0, unconnected->IsConnected());
  EXPECT_STREQ("127.0.0.1", unconnected->GetHostName());
  EXPECT_NE(link->GetHostName(), unconnected->GetHostName());
  EXPECT_EQ(server.Port(), unconnected->GetPortNumber());
  EXPECT_EQ(5, unconnected->GetConnWaitTime());
  EXPECT_EQ(7, unconnected->GetCommWaitTime());

  ASSERT_EQ(1, link->Connect());
  const SOCKET hPeer = server.Accept();
  LinkPtr copy(CreateCLinkwireCopy(link.get()));
  EXPECT_EQ(1, copy->IsConnected());
  EXPECT_EQ(link->GetSocket(), copy->GetSocket());
  EXPECT_EQ(2, copy->Send("ok", 2));
  char achBuffer[4] = {};
  EXPECT_EQ(2, static_cast<int>(recv(hPeer, achBuffer, 2, 0)));
  EXPECT_STREQ("ok", achBuffer);
  // Closing through the copy closes the socket that both name.
  EXPECT_EQ(1, copy->Disconnect());
  EXPECT_EQ(0, static_cast<int>(recv(hPeer, achBuffer, 2, 0)));
  EXPECT_EQ(1, link->IsConnected());
}

TEST(Linkwire, AddressQueriesReportIpv4InHostOrder) {
  LinkPtr link(CreateCLinkwire());
  EXPECT_EQ(0x7F000001u, link->ResolveAddress("127.0.0.1"));
  EXPECT_EQ(0xC0A80005u, link->ResolveAddress("192.168.0.5"));
  EXPECT_EQ(0x7F000001u, link->ResolveAddress("localhost"));
  EXPECT_EQ(0u, link->ResolveAddress("no-such-host.invalid"));
  // Only what holds on every computer: the outgoing interface is never the loopback one
  // (0 without a route), and the host name's address is what resolving the name gives.
  EXPECT_NE(0x7F000001u, link->GetLocalAddress());
  SocketStartup();
  char szName[512] = {};
  ASSERT_EQ(0, gethostname(szName, sizeof(szName)));
  SocketCleanup();
  EXPECT_EQ(link->ResolveAddress(szName), link->GetHostAddress());
}

}  // namespace
