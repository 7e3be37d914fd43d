// Request/reply exchanges with the reference server on loopback: through Linkwire and
// the protocol functions, against the same exchanges over bare sockets in the same run.
// Prints the time of each and their ratio.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "linkwire/Linkwire.h"
#include "linkwire/SocketLayer.h"
#include "remote/WireProtocol.h"
#include "tests/support/KeyServerProcess.h"

namespace {

const int kExchanges = 10000;
const char kRequest[] = "6,3,9014";
typedef std::chrono::steady_clock Clock;

// With a send/receive wait, each send and receive is preceded by a readiness wait.
double LinkwireSeconds(unsigned short nPort, int nCommWait) {
  std::unique_ptr<CLinkwire> link(CreateCLinkwire());
  const int nConnWait = 5;
  link->SetHostName("127.0.0.1");
  link->SetPortNumber(nPort);
  link->SetConnWaitTime(nConnWait);
  link->SetCommWaitTime(nCommWait);
  if (!link->Connect()) return -1;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kExchanges; ++i) {
    char szRequest[kRequestSize];
    const int nLength = FrameRequest(3, "9014", szRequest);
    int nResult = -1;
    char szPayload[kReplySize];
    char szReply[kReplySize];
    if (!SendRequest(*link, szRequest, nLength)) return -1;
    ReadReply(*link, &nResult, szPayload, szReply);
    if (nResult != 0) return -1;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The baseline: one send of the fixed request, receive until the reply's line feed.
double BareSeconds(unsigned short nPort) {
  SocketStartup();
  sockaddr_in address;
  std::memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(nPort);
  address.sin_addr.s_addr = htonl(0x7F000001);
  const SOCKET hSocket = socket(AF_INET, SOCK_STREAM, 0);
  double dSeconds = -1;
  if (connect(hSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    const Clock::time_point start = Clock::now();
    int i = 0;
    for (; i < kExchanges; ++i) {
      if (send(hSocket, kRequest, sizeof(kRequest) - 1, kSendFlags) != sizeof(kRequest) - 1) {
        break;
      }
      char achReply[kReplySize];
      int nReceived = 0;
      while (nReceived == 0 || achReply[nReceived - 1] != '\n') {
        const int nCount =
            static_cast<int>(recv(hSocket, achReply + nReceived, sizeof(achReply) - nReceived, 0));
        if (nCount <= 0) break;
        nReceived += nCount;
      }
      if (nReceived == 0 || achReply[nReceived - 1] != '\n') break;
    }
    if (i == kExchanges) dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  SocketClose(hSocket);
  SocketCleanup();
  return dSeconds;
}

}  // namespace

int main() {
  CKeyServerProcess server;
  if (server.Port() == 0) {
    std::fprintf(stderr, "linkwire_bench: the reference server did not start\n");
    return 1;
  }
  // Alternating rounds; the best of each way counts.
  double adBest[3] = {1e9, 1e9, 1e9};
  for (int nRound = 0; nRound < 2; ++nRound) {
    const double adRound[3] = {BareSeconds(server.Port()), LinkwireSeconds(server.Port(), 0),
                               LinkwireSeconds(server.Port(), 10)};
    for (int i = 0; i < 3; ++i) {
      if (adRound[i] < 0) {
        std::fprintf(stderr, "linkwire_bench: an exchange failed\n");
        return 1;
      }
      adBest[i] = adRound[i] < adBest[i] ? adRound[i] : adBest[i];
    }
  }
  std::printf("%d exchanges: bare sockets %.3f s\n", kExchanges, adBest[0]);
  std::printf("Linkwire, no send/receive wait: %.3f s, ratio %.3f\n", adBest[1],
              adBest[1] / adBest[0]);
  std::printf("Linkwire, send/receive wait 10 s: %.3f s, ratio %.3f\n", adBest[2],
              adBest[2] / adBest[0]);
  return 0;
}
