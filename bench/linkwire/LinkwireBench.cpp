// Request/reply exchanges with the reference server on loopback, four ways: bare sockets;
// bare sockets that wait for readiness (select) before each send and each receive, as
// Linkwire must with a send/receive wait; Linkwire with the protocol functions and no
// wait; and the same with a wait. In each round the four take turns in short batches, in
// an order that turns from batch to batch, on connections of their own. The report gives
// each round's ratios and their min and median: Linkwire against bare sockets making the
// same waits (its own cost), and the waits against none (the cost of the waits).
// Usage: linkwire_bench [--port N] [--rounds N] [--exchanges N]
//   --port: a reference server already listening on 127.0.0.1 (under Wine, run a native
//   one: a server under Wine would hide the client's cost); without it the bench starts
//   the one beside itself.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BareExchange.h"
#include "bench/support/BenchStats.h"
#include "linkwire/Linkwire.h"
#include "linkwire/SocketLayer.h"
#include "remote/WireProtocol.h"
#include "tests/support/KeyServerProcess.h"

namespace {

typedef std::chrono::steady_clock Clock;

const char kRequest[] = "6,3,9014";
const int kWaitSeconds = 10;
// Exchanges that one way makes in a row before the next way's turn.
const int kBatch = 100;

enum Variant { kBare, kBareWaits, kLinkwire, kLinkwireWaits, kVariants };
const char* const kNames[kVariants] = {"bare sockets", "bare sockets, waits", "Linkwire",
                                       "Linkwire, waits"};

// One of the four ways, on a connection of its own.
class CClient {
 public:
  virtual ~CClient() {}
  virtual bool Connect(unsigned short nPort) = 0;
  // One exchange of the key-state request; false on any failure.
  virtual bool Exchange() = 0;
};

// The fixed request sent at once, the reply received until its line feed.
class CBareClient : public CClient {
 public:
  explicit CBareClient(bool bWaits) : m_bWaits(bWaits) { SocketStartup(); }
  ~CBareClient() override {
    if (m_hSocket != INVALID_SOCKET) SocketClose(m_hSocket);
    SocketCleanup();
  }
  bool Connect(unsigned short nPort) override {
    m_hSocket = ConnectLoopback(nPort);
    return m_hSocket != INVALID_SOCKET;
  }
  bool Exchange() override {
    return BareExchange(m_hSocket, kRequest, m_bWaits ? kWaitSeconds : 0);
  }

 private:
  bool m_bWaits;
  SOCKET m_hSocket = INVALID_SOCKET;
};

// The same exchange through Linkwire and the protocol functions, as the program makes it.
class CLinkwireClient : public CClient {
 public:
  explicit CLinkwireClient(bool bWaits) : m_pLink(CreateCLinkwire()) {
    const int nConnWait = 5;
    const int nCommWait = bWaits ? kWaitSeconds : 0;
    m_pLink->SetConnWaitTime(nConnWait);
    m_pLink->SetCommWaitTime(nCommWait);
  }
  bool Connect(unsigned short nPort) override {
    m_pLink->SetHostName("127.0.0.1");
    m_pLink->SetPortNumber(nPort);
    return m_pLink->Connect() != 0;
  }
  bool Exchange() override {
    char szRequest[kRequestSize];
    const int nLength = FrameRequest(3, "9014", szRequest);
    int nResult = -1;
    char szPayload[kReplySize];
    char szReply[kReplySize];
    if (!SendRequest(*m_pLink, szRequest, nLength)) return false;
    ReadReply(*m_pLink, &nResult, szPayload, szReply);
    return nResult == 0;
  }

 private:
  std::unique_ptr<CLinkwire> m_pLink;
};

std::unique_ptr<CClient> MakeClient(Variant variant) {
  if (variant == kBare || variant == kBareWaits) {
    return std::unique_ptr<CClient>(new CBareClient(variant == kBareWaits));
  }
  return std::unique_ptr<CClient>(new CLinkwireClient(variant == kLinkwireWaits));
}

// Seconds for nExchanges exchanges on a new connection (made outside the time); -1 on any
// failure. The server serves one connection at a time, so each ends before the next.
double Seconds(Variant variant, unsigned short nPort, int nExchanges) {
  std::unique_ptr<CClient> client = MakeClient(variant);
  if (!client->Connect(nPort)) return -1;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < nExchanges; ++i) {
    if (!client->Exchange()) return -1;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Ratio {
  const char* pszWhat;
  Variant subject;
  Variant baseline;
};
const Ratio kRatios[] = {
    {"Linkwire / bare sockets", kLinkwire, kBare},
    {"Linkwire, waits / bare sockets, waits", kLinkwireWaits, kBareWaits},
    {"bare sockets, waits / bare sockets", kBareWaits, kBare},
};

}  // namespace

int main(int argc, char** argv) {
  int nPort = 0;
  int nRounds = 9;
  int nExchanges = 3000;
  for (int i = 1; i < argc; i += 2) {
    const std::string strOption = argv[i];
    const int nValue = i + 1 < argc ? std::atoi(argv[i + 1]) : 0;
    if (strOption == "--port" && nValue > 0 && nValue < 65536) {
      nPort = nValue;
    } else if (strOption == "--rounds" && nValue > 0) {
      nRounds = nValue;
    } else if (strOption == "--exchanges" && nValue > 0) {
      nExchanges = nValue;
    } else {
      std::fprintf(stderr, "usage: linkwire_bench [--port N] [--rounds N] [--exchanges N]\n");
      return 2;
    }
  }
  std::unique_ptr<CKeyServerProcess> pServer;
  if (nPort == 0) {
    pServer.reset(new CKeyServerProcess());
    nPort = pServer->Port();
    if (nPort == 0) {
      std::fprintf(stderr, "linkwire_bench: the reference server did not start\n");
      return 1;
    }
  }

  // Within a round the ways take turns in batches, so that a burst of load on the machine
  // falls on all of them alike.
  const int nBatches = std::max(1, nExchanges / kBatch);
  std::vector<double> times[kVariants];
  for (int nRound = 0; nRound < nRounds; ++nRound) {
    for (std::vector<double>& variantTimes : times) variantTimes.push_back(0);
    for (int nBatch = 0; nBatch < nBatches; ++nBatch) {
      for (int i = 0; i < kVariants; ++i) {
        const Variant variant = static_cast<Variant>((nRound + nBatch + i) % kVariants);
        const double dSeconds = Seconds(variant, static_cast<unsigned short>(nPort), kBatch);
        if (dSeconds < 0) {
          std::fprintf(stderr, "linkwire_bench: an exchange failed (%s)\n", kNames[variant]);
          return 1;
        }
        times[variant].back() += dSeconds;
      }
    }
  }
  nExchanges = nBatches * kBatch;

  std::printf("linkwire_bench: %d rounds of %d exchanges each way, server on port %d%s\n", nRounds,
              nExchanges, nPort, pServer ? " (started by the bench)" : "");
  std::printf("round  %-40s %-40s %s\n", kRatios[0].pszWhat, kRatios[1].pszWhat,
              kRatios[2].pszWhat);
  for (int nRound = 0; nRound < nRounds; ++nRound) {
    std::printf("%5d", nRound + 1);
    for (const Ratio& ratio : kRatios) {
      const bool bLast = &ratio == &kRatios[2];
      std::printf(bLast ? "  %.3f\n" : "  %-39.3f",
                  times[ratio.subject][nRound] / times[ratio.baseline][nRound]);
    }
  }
  std::printf("microseconds per exchange, median of the rounds:\n");
  for (int i = 0; i < kVariants; ++i) {
    std::printf("  %-40s %8.1f\n", kNames[i], Median(times[i]) * 1e6 / nExchanges);
  }
  std::printf("ratios of the rounds:\n");
  for (const Ratio& ratio : kRatios) {
    std::vector<double> values;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
      values.push_back(times[ratio.subject][nRound] / times[ratio.baseline][nRound]);
    }
    std::printf("  %-40s min %.3f   median %.3f\n", ratio.pszWhat, Min(values), Median(values));
  }
  return 0;
}
