// A real click on the "Ａ" key of Tapdeck.exe, connected to the reference server, until
// the server has read the key-press request; against a real click on the button of a
// minimal one-button program (click_baseline.exe) that sends the same request on an open
// socket. Each program talks to a reference server of its own, run in this process, so
// that the click and the server's read are timed on one clock. Each round clicks one
// program and then the other, the order turning from round to round, and prints both
// medians and their ratio; the end prints the ratio's minimum and median over the rounds.
// Not a test: it asserts nothing.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/BenchStats.h"
#include "resources/resource.h"
#include "server/KeyServer.h"
#include "tests/support/AppDriver.h"
#include "tests/support/OwnFolder.h"

namespace {

const int kRounds = 9;
const int kClicksPerRound = 25;
const int kWarmUpClicks = 3;
const DWORD kWaitMs = 10000;

double g_dTicksPerMs = 0;

LONGLONG Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// A reference server on a free loopback port, run on a thread of this process; it
// notes when it has read each request.
class CInProcessServer {
 public:
  bool Start(const std::string& strPortFile) {
    m_hRead = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    KeyServerOptions options;
    options.m_nPort = 0;
    options.m_strPortFile = strPortFile;
    options.m_nMaxSeconds = 3600;
    options.m_onRequest = [this](const std::string&) {
      m_nReadAt = Now();
      ::SetEvent(m_hRead);
    };
    // Ends with the process.
    std::thread(RunKeyServer, options).detach();
    for (DWORD nWaited = 0; nWaited < kWaitMs; nWaited += 20) {
      std::ifstream file(strPortFile);
      if (file >> m_nPort) return true;
      ::Sleep(20);
    }
    return false;
  }

  unsigned Port() const { return m_nPort; }
  // Forgets any read so far; the next WaitForRead waits for a read after this.
  void Expect() { ::ResetEvent(m_hRead); }
  // The time of the next request read; 0 when none comes in time.
  LONGLONG WaitForRead() {
    return ::WaitForSingleObject(m_hRead, kWaitMs) == WAIT_OBJECT_0 ? m_nReadAt : 0;
  }

 private:
  HANDLE m_hRead = nullptr;
  volatile LONGLONG m_nReadAt = 0;
  unsigned m_nPort = 0;
};

// One program to click: the control clicked, and how to tell that the program is idle
// again after a click.
struct CTarget {
  const char* pszName;
  HWND hControl;
  CInProcessServer* pServer;
  // Tapdeck: the status line, which names the keys sent once the reply is handled.
  HWND hStatus;
};

double Failed(const CTarget& target, const char* pszWhat) {
  std::fprintf(stderr, "click_bench: a click on %s: the program %s\n", target.pszName, pszWhat);
  return -1;
}

// Clicks the control with real input, a little left or right of its centre so that two
// clicks in a row are no double click; the milliseconds until the server read the request,
// or a negative value (after a message) when something failed.
double TimeClick(const CTarget& target, int nClick) {
  RECT rc;
  ::GetWindowRect(target.hControl, &rc);
  const int nOffset = nClick % 2 ? 6 : -6;
  // The move and the end of the previous click are handled before the click.
  if (!CAppDriver::MovePointer((rc.left + rc.right) / 2 + nOffset, (rc.top + rc.bottom) / 2)) {
    return Failed(target, "could not be pointed at");
  }
  target.pServer->Expect();
  const LONGLONG nClickAt = Now();
  CAppDriver::ClickPointer();
  const LONGLONG nReadAt = target.pServer->WaitForRead();
  if (nReadAt == 0) return Failed(target, "sent nothing");
  if (target.hStatus != nullptr &&
      !CAppDriver::WaitUntil([&] { return CAppDriver::WindowText(target.hStatus) == "A"; },
                             kWaitMs)) {
    return Failed(target, "did not show the reply");
  }
  return static_cast<double>(nReadAt - nClickAt) / g_dTicksPerMs;
}

// Makes the program's window the active one, as a click on it does, and clicks the control
// once without timing the click.
bool Activate(const CTarget& target) {
  HWND hTop = ::GetAncestor(target.hControl, GA_ROOT);
  RECT rc;
  ::GetWindowRect(hTop, &rc);
  if (!CAppDriver::MovePointer(rc.left + 8, rc.bottom - 8)) {
    return Failed(target, "could not be pointed at") >= 0;
  }
  CAppDriver::ClickPointer();
  if (!CAppDriver::WaitUntil([&] { return ::GetForegroundWindow() == hTop; }, kWaitMs)) {
    return Failed(target, "did not become the active window") >= 0;
  }
  return TimeClick(target, 0) >= 0;
}

std::string TempFile(const char* pszName) {
  char szTemp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, szTemp);
  return std::string(szTemp) + "click_bench-" + std::to_string(::GetCurrentProcessId()) + "-" +
         pszName;
}

int Fail(const char* pszWhat) {
  std::fprintf(stderr, "click_bench: %s\n", pszWhat);
  return 1;
}

// The servers outlive the bench: their threads end with the process.
int Bench(CInProcessServer& tapdeckServer, CInProcessServer& baselineServer) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  g_dTicksPerMs = static_cast<double>(frequency.QuadPart) / 1000.0;

  if (!tapdeckServer.Start(TempFile("tapdeck.port")) ||
      !baselineServer.Start(TempFile("baseline.port"))) {
    return Fail("the servers did not start");
  }

  CAppDriver app;
  app.WriteFile("Tapdeck.ini",
                "[CommProp]\r\nRecvWaitTime=10\r\nWriteLog=0\r\n"
                "[KeyboardProp]\r\nPermitPhysical=0\r\nPermitBeep=0\r\n");
  app.WriteFile("Tapline.ini", "[CommProp01]\r\nHostName=127.0.0.1\r\nPortNumber=" +
                                   std::to_string(tapdeckServer.Port()) + "\r\n");
  if (!app.Launch()) return Fail("Tapdeck.exe did not start");
  const HWND hMain = app.WaitForMainWindow();
  if (hMain == nullptr) return Fail("Tapdeck's window did not show");
  CAppDriver::PressButton(hMain, IDC_CONNECT);
  if (!CAppDriver::WaitUntil(
          [&] { return CAppDriver::WindowText(::GetDlgItem(hMain, IDC_CONNECT)) == "入"; })) {
    return Fail("Tapdeck did not connect");
  }

  std::string strCommandLine =
      "\"" + OwnFolder() + "click_baseline.exe\" " + std::to_string(baselineServer.Port());
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION baseline = {};
  if (!::CreateProcessA(nullptr, &strCommandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &baseline)) {
    return Fail("click_baseline.exe did not start");
  }
  ::CloseHandle(baseline.hThread);
  std::unique_ptr<void, void (*)(HANDLE)> baselineProcess(baseline.hProcess, [](HANDLE hProcess) {
    ::TerminateProcess(hProcess, 0);
    ::CloseHandle(hProcess);
  });
  HWND hButton = nullptr;
  CAppDriver::WaitUntil([&] {
    HWND hBaseline = ::FindWindowA("ClickBaseline", nullptr);
    if (hBaseline != nullptr) hButton = ::FindWindowExA(hBaseline, nullptr, "Button", nullptr);
    return hButton != nullptr && ::IsWindowVisible(hButton);
  });
  if (hButton == nullptr) return Fail("the baseline's button did not show");

  const CTarget targets[] = {
      {"baseline", hButton, &baselineServer, nullptr},
      {"tapdeck", ::GetDlgItem(hMain, IDC_KEY_A), &tapdeckServer, ::GetDlgItem(hMain, IDC_STATUS)},
  };
  for (const CTarget& target : targets) {
    if (!Activate(target)) return 1;
    for (int i = 0; i < kWarmUpClicks; ++i) {
      if (TimeClick(target, i) < 0) return 1;
    }
  }

  std::printf("click_bench: a click until the server has read the request, milliseconds\n");
  std::printf("%d rounds of %d clicks on each program, in turn\n", kRounds, kClicksPerRound);
  std::printf("round  baseline median  tapdeck median  ratio\n");
  std::vector<double> ratios;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<double> times[2];
    // Each round starts with the program that came second in the round before.
    for (int k = 0; k < 2; ++k) {
      const int nTarget = (k + round + 1) % 2;
      if (!Activate(targets[nTarget])) return 1;
      for (int i = 0; i < kClicksPerRound; ++i) {
        const double dMs = TimeClick(targets[nTarget], i);
        if (dMs < 0) return 1;
        times[nTarget].push_back(dMs);
      }
    }
    const double dBaseline = Median(times[0]);
    const double dTapdeck = Median(times[1]);
    ratios.push_back(dTapdeck / dBaseline);
    std::printf("%5d  %15.2f  %14.2f  %5.2f\n", round + 1, dBaseline, dTapdeck, ratios.back());
    std::fflush(stdout);
  }
  std::printf("ratio tapdeck/baseline: min %.2f, median %.2f\n", Min(ratios), Median(ratios));

  return 0;
}

}  // namespace

int main() {
  CInProcessServer tapdeckServer;
  CInProcessServer baselineServer;
  const int nResult = Bench(tapdeckServer, baselineServer);
  std::remove(TempFile("tapdeck.port").c_str());
  std::remove(TempFile("baseline.port").c_str());
  return nResult;
}
