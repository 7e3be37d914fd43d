#include "linkwire/Linkwire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "linkwire/SocketLayer.h"

namespace {

typedef std::unique_ptr<CLinkwire> LinkPtr;

// A socket bound to a free port of a loopback address; listening unless told otherwise,
// so that a connection to a bound but silent port is refused.
class CLoopbackPort {
 public:
  CLoopbackPort(int nFamily, bool bListen, int nBacklog = 4) {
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
      EXPECT_EQ(0, listen(m_hSocket, nBacklog));
    }
    EXPECT_EQ(0, getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&address), &nSize));
    m_nPort = ntohs(nFamily == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                       : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  ~CLoopbackPort() {
    if (m_hPeer != INVALID_SOCKET) SocketClose(m_hPeer);
    SocketClose(m_hSocket);
    if (m_echo.joinable()) m_echo.join();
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
  // Sends back what each connection sends, one connection after the other, until the
  // port closes.
  void EchoOnThread() {
    m_echo = std::thread([this] {
      SOCKET hPeer;
      while ((hPeer = accept(m_hSocket, nullptr, nullptr)) != INVALID_SOCKET) {
        char achData[256];
        int nCount;
        while ((nCount = static_cast<int>(recv(hPeer, achData, sizeof(achData), 0))) > 0 &&
               send(hPeer, achData, nCount, kSendFlags) == nCount) {
        }
        SocketClose(hPeer);
      }
    });
  }

 private:
  SOCKET m_hSocket;
  SOCKET m_hPeer = INVALID_SOCKET;
  unsigned short m_nPort = 0;
  std::thread m_echo;
};

// Whether the sockets library is still started for the test's own calls: a start-up
// cleaned up twice would have ended the test's own.
bool SocketsStillStarted() {
  const SOCKET hSocket = socket(AF_INET, SOCK_STREAM, 0);
  if (hSocket == INVALID_SOCKET) return false;
  SocketClose(hSocket);
  return true;
}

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
      // A refusal ends the wait when it arrives: waited out, this hour would outlast the
      // test's time limit.
      {"refused, long wait", 0, "127.0.0.1", silent.Port(), 3600},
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

// Each call reads the handle once: a Disconnect on another thread between its steps must
// not make it wait on, or send to, an invalid handle (FD_SET of an invalid handle is
// undefined, which the sanitizers report). In each round two threads send and receive
// until this one disconnects, with and without readiness waits; the next round connects
// only when both have stopped using the link.
TEST(Linkwire, ManyDisconnectsDuringSendAndReceiveOnTwoThreads) {
#ifdef _WIN32
  const int kRounds = 100;
#else
  const int kRounds = 3000;
#endif
  CLoopbackPort server(AF_INET, true);
  server.EchoOnThread();
  LinkPtr link = MakeLink(0, "127.0.0.1", server.Port(), 5);
  std::atomic<int> nStarted{-1};
  std::atomic<int> nStopped{0};
  std::atomic<int> nExchanged{0};
  const auto Pause = [] { std::this_thread::sleep_for(std::chrono::microseconds(10)); };
  // Runs call in each round until it fails.
  const auto EachRound = [&](const std::function<bool()>& call) {
    for (int nRound = 0; nRound < kRounds; ++nRound) {
      while (nStarted < nRound) Pause();
      while (call()) {
      }
      ++nStopped;
    }
  };
  std::thread sender(EachRound, [&] {
    const int nSent = link->Send("6,3,9014", 8);
    EXPECT_TRUE(nSent >= -1 && nSent <= 8) << nSent;
    return nSent == 8;
  });
  std::thread receiver(EachRound, [&] {
    char achBuffer[64];
    const int nReceived = link->Receive(achBuffer, sizeof(achBuffer));
    EXPECT_GE(nReceived, -1);
    if (nReceived > 0) ++nExchanged;
    return nReceived > 0;
  });
  for (int nRound = 0; nRound < kRounds; ++nRound) {
    link->SetCommWaitTime(nRound % 2);
    ASSERT_EQ(1, link->Connect()) << nRound;
    const int nBefore = nExchanged;
    nStarted = nRound;
    // Let a few exchanges pass first in most rounds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (nExchanged < nBefore + nRound % 4 && std::chrono::steady_clock::now() < giveUp) {
      Pause();
    }
    EXPECT_EQ(1, link->Disconnect());
    while (nStopped < 2 * (nRound + 1)) Pause();
  }
  sender.join();
  receiver.join();
  EXPECT_GT(nExchanged, 0);
  EXPECT_EQ(0, link->IsConnected());
  EXPECT_TRUE(SocketsStillStarted());
}

#ifdef _WIN32
// Calls that start and clean up the sockets library on several threads at once, as
// tapline's connections side by side make them, leave a connection of another thread
// open: no cleanup ends the library under the others. (Only Windows Sockets count
// start-ups; its gethostbyname is one per thread.)
TEST(Linkwire, StartUpsOnSeveralThreadsLeaveAnOpenConnectionOpen) {
  const int kThreads = 8;
  const int kRounds = 100000;
  CLoopbackPort server(AF_INET, true);
  LinkPtr link = MakeLink(0, "127.0.0.1", server.Port(), 5, 5);
  ASSERT_EQ(1, link->Connect());
  const SOCKET hPeer = server.Accept();
  ASSERT_NE(INVALID_SOCKET, hPeer);
  std::atomic<int> nWrong{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      LinkPtr other(CreateCLinkwire());
      for (int nRound = 0; nRound < kRounds; ++nRound) {
        if (other->ResolveAddress("127.0.0.1") != 0x7F000001u) ++nWrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, nWrong);
  // The connection still carries bytes both ways.
  ASSERT_EQ(4, link->Send("ping", 4));
  char achBuffer[8] = {};
  ASSERT_EQ(4, static_cast<int>(recv(hPeer, achBuffer, 4, 0)));
  ASSERT_EQ(4, send(hPeer, "pong", 4, kSendFlags));
  EXPECT_EQ(4, link->Receive(achBuffer, sizeof(achBuffer)));
  EXPECT_EQ("pong", std::string(achBuffer, 4));
  EXPECT_EQ(1, link->Disconnect());
}
#endif

// A Disconnect while Connect waits for an answer takes the socket over: Connect then
// fails without closing it or ending the sockets library a second time (the test holds
// the only other start-up). The port's queue of connections not yet accepted is full,
// so the attempt stays in progress, with a connect wait and as a blocking connect.
TEST(Linkwire, DisconnectDuringConnectMakesItFail) {
  CLoopbackPort full(AF_INET, true, 0);
  const SOCKET hQueued = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address;
  std::memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(full.Port());
  address.sin_addr.s_addr = htonl(0x7F000001);
  ASSERT_EQ(0, connect(hQueued, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
  for (int nConnWait : {30, 0}) {
    SCOPED_TRACE(nConnWait);
    LinkPtr link = MakeLink(0, "127.0.0.1", full.Port(), nConnWait);
    int nConnected = -1;
    std::thread connector([&] { nConnected = link->Connect(); });
    // Connect has made its socket once the object counts as connected.
    for (int i = 0; i < 1000 && !link->IsConnected(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(1, link->Disconnect());
    connector.join();
    EXPECT_EQ(0, nConnected);
    EXPECT_EQ(0, link->IsConnected());
    EXPECT_EQ(INVALID_SOCKET, link->GetSocket());
    EXPECT_TRUE(SocketsStillStarted());
  }
  SocketClose(hQueued);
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

// Whether the system has a route to an address outside this computer (a documentation
// address): connecting a datagram socket sends nothing.
bool RouteLeadsOut() {
  SocketStartup();
  const SOCKET hSocket = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address;
  std::memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(9);
  address.sin_addr.s_addr = htonl(0xC6336401);  // 198.51.100.1
  const bool bRoute = connect(hSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  SocketClose(hSocket);
  SocketCleanup();
  return bRoute;
}

// Whether a socket can be bound to this IPv4 address (host order): one of this computer's.
bool BindsTo(unsigned int nAddress) {
  SocketStartup();
  const SOCKET hSocket = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address;
  std::memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(nAddress);
  const bool bBound = bind(hSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  SocketClose(hSocket);
  SocketCleanup();
  return bBound;
}

TEST(Linkwire, AddressQueriesReportIpv4InHostOrder) {
  LinkPtr link(CreateCLinkwire());
  EXPECT_EQ(0x7F000001u, link->ResolveAddress("127.0.0.1"));
  EXPECT_EQ(0xC0A80005u, link->ResolveAddress("192.168.0.5"));
  EXPECT_EQ(0x7F000001u, link->ResolveAddress("localhost"));
  EXPECT_EQ(0u, link->ResolveAddress("no-such-host.invalid"));
  // Only what holds on every computer: the outgoing interface's address is one of this
  // computer's (a socket binds to it) and not the loopback one, or 0 where no route leads
  // out; and the host name's address is what resolving the name gives.
  const unsigned int nLocal = link->GetLocalAddress();
  if (RouteLeadsOut()) {
    EXPECT_NE(0u, nLocal);
    EXPECT_NE(0x7F000001u, nLocal);
    EXPECT_TRUE(BindsTo(nLocal)) << std::hex << nLocal;
  } else {
    EXPECT_EQ(0u, nLocal);
  }
  SocketStartup();
  char szName[512] = {};
  ASSERT_EQ(0, gethostname(szName, sizeof(szName)));
  SocketCleanup();
  EXPECT_EQ(link->ResolveAddress(szName), link->GetHostAddress());
}

}  // namespace
