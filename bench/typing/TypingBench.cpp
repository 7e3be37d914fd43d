// Typing a 1,000-character text through the key-sequence run against the reference server
// on loopback, against the same number of bare key-press exchanges on one socket in the
// same run: plain ones, and ones that wait for readiness (select) before each send and
// each receive, as Linkwire must with a send/receive wait. The run with a wait is held
// against the bare exchanges with the same waits (its own cost), and those against the
// plain ones (the cost of the waits). Interleaved rounds in an order that turns from
// round to round; prints the minimum and the median of each and their ratios.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BareExchange.h"
#include "bench/support/BenchStats.h"
#include "keyboard/CharTable.h"
#include "linkwire/Linkwire.h"
#include "linkwire/SocketLayer.h"
#include "remote/KeySequenceRun.h"
#include "remote/WireProtocol.h"
#include "settings/IniFile.h"
#include "tapline/ReceiveDeadline.h"
#include "tests/support/KeyServerProcess.h"
#include "tests/support/LoopbackLink.h"

namespace {

const size_t kTextLength = 1000;
const int kRounds = 9;
const char kKeyPress[] = "8,4,41,0,0";
// The send/receive wait of the runs that have one, in seconds: the default.
const int kCommWait = 10;
typedef std::chrono::steady_clock Clock;

std::string BenchText() {
  const std::string strLine =
      "The quick brown fox jumps over the lazy dog; 0123456789 !\"#$%&'()=~|@`{}*+<>?_\n";
  std::string strText;
  while (strText.size() < kTextLength) strText += strLine;
  strText.resize(kTextLength);
  return strText;
}

// The receive deadline as tapline keeps it: a watcher thread, armed for every reply.
class CBenchSink : public CKeySequenceSink {
 public:
  explicit CBenchSink(CLinkwire& link) : m_deadline([&link] { link.Disconnect(); }) {}
  void ArmReceiveDeadline(unsigned nMilliseconds) override { m_deadline.Arm(nMilliseconds); }
  void DisarmReceiveDeadline() override { m_deadline.Disarm(); }
  void OnKeysDone(size_t, size_t) override {}
  bool CancelRequested() override { return false; }

 private:
  CReceiveDeadline m_deadline;
};

// One run typing the text over a connection opened beforehand; it also asks for the key
// states. The server serves one connection at a time, so it is closed afterwards.
double RunSeconds(CLinkwire& link, CIniFile& common, const std::string& strText) {
  RequestJob connect;
  connect.nCommand = kCommandKeyState;
  BuildKeyStatePayload(connect.szRequest);
  RequestOutcome connected;
  CBenchSink connectSink(link);
  RunRequest(connect, link, common, connectSink, &connected);
  if (connected.nResult != 0) return -1;
  KeySequenceJob job;
  job.makeCombos = [&strText](bool bCapsLockOn, std::vector<keyboard::KeyCombo>* pCombos) {
    return keyboard::TextToKeyCombos(strText.data(), strText.size(),
                                     keyboard::TextCoding::kShiftJis, bCapsLockOn, pCombos,
                                     nullptr);
  };
  CBenchSink sink(link);
  KeySequenceOutcome outcome;
  const Clock::time_point start = Clock::now();
  RunKeySequence(job, link, common, sink, &outcome);
  const double dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  link.Disconnect();
  return outcome.end == KeySequenceEnd::kDone && outcome.nDone == kTextLength ? dSeconds : -1;
}

// The baselines: as many key-press exchanges, each one send and receive up to the line
// feed, on a socket of its own; with bWaits each send and receive waits for readiness.
double BareSeconds(unsigned short nPort, bool bWaits) {
  const SOCKET hSocket = ConnectLoopback(nPort);
  if (hSocket == INVALID_SOCKET) return -1;
  const Clock::time_point start = Clock::now();
  size_t i = 0;
  while (i < kTextLength && BareExchange(hSocket, kKeyPress, bWaits ? kCommWait : 0)) ++i;
  const double dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  SocketClose(hSocket);
  return i == kTextLength ? dSeconds : -1;
}

enum Way { kBare, kBareWaits, kRun, kRunWaits, kWays };
const char* const kNames[kWays] = {"bare exchanges", "bare exchanges, waits",
                                   "key-sequence run, no wait", "key-sequence run, wait 10 s"};

struct Ratio {
  const char* pszWhat;
  Way subject;
  Way baseline;
};
const Ratio kRatios[] = {
    {"run, no wait / bare exchanges", kRun, kBare},
    {"run, wait / bare exchanges, waits (the run's own cost)", kRunWaits, kBareWaits},
    {"run, wait / bare exchanges", kRunWaits, kBare},
    {"bare exchanges, waits / bare exchanges (the waits' cost)", kBareWaits, kBare},
};

}  // namespace

int main() {
  CKeyServerProcess server;
  if (server.Port() == 0 || !SocketStartup()) {
    std::fprintf(stderr, "typing_bench: the reference server did not start\n");
    return 1;
  }
  const std::string strText = BenchText();
  CIniFile common;  // no log; the receive deadline of 10 minutes, the default
  const int anCommWaits[2] = {0, kCommWait};
  std::unique_ptr<CLinkwire> links[2];
  for (int i = 0; i < 2; ++i) {
    links[i].reset(CreateCLinkwire());
    PointAtLoopback(*links[i], server.Port());
    links[i]->SetCommWaitTime(anCommWaits[i]);
  }
  std::vector<double> times[kWays];
  for (int nRound = 0; nRound < kRounds; ++nRound) {
    // The order turns from round to round, so that no way always follows the same one.
    for (int i = 0; i < kWays; ++i) {
      const Way way = static_cast<Way>((nRound + i) % kWays);
      const double dSeconds = way == kBare        ? BareSeconds(server.Port(), false)
                              : way == kBareWaits ? BareSeconds(server.Port(), true)
                              : way == kRun       ? RunSeconds(*links[0], common, strText)
                                                  : RunSeconds(*links[1], common, strText);
      if (dSeconds < 0) {
        std::fprintf(stderr, "typing_bench: an exchange failed\n");
        return 1;
      }
      times[way].push_back(dSeconds);
    }
  }
  SocketCleanup();
  std::printf("%lu characters, %d rounds (min / median)\n", static_cast<unsigned long>(kTextLength),
              kRounds);
  for (int i = 0; i < kWays; ++i) {
    std::printf("%s: %.4f / %.4f s\n", kNames[i], Min(times[i]), Median(times[i]));
  }
  for (const Ratio& ratio : kRatios) {
    std::printf("%s: %.3f / %.3f\n", ratio.pszWhat,
                Min(times[ratio.subject]) / Min(times[ratio.baseline]),
                Median(times[ratio.subject]) / Median(times[ratio.baseline]));
  }
  return 0;
}
