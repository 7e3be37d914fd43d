// taphost: see Taphost.h. Ctrl+C, a service stop (SIGTERM) or the console closing ends it
// cleanly: the server closes its connections and says so in the log.
#include <atomic>
#include <cstdio>

#include "taphost/Taphost.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <initializer_list>
#endif

namespace {

std::atomic<bool> g_bStop(false);
std::atomic<bool> g_bEnded(false);

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD dwEvent) {
  g_bStop = true;
  // The process ends when this returns from a close, logoff or shutdown: give the server
  // its moment to close.
  if (dwEvent != CTRL_C_EVENT && dwEvent != CTRL_BREAK_EVENT) {
    for (int i = 0; i < 40 && !g_bEnded; ++i) Sleep(100);
  }
  return TRUE;
}
#else
void OnSignal(int) { g_bStop = true; }
#endif

}  // namespace

int main(int argc, char** argv) {
  static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int nSignal : {SIGINT, SIGTERM, SIGHUP}) sigaction(nSignal, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
#endif
  const int nStatus = RunTaphost(argc, argv, stdout, stderr, g_bStop);
  g_bEnded = true;
  return nStatus;
}
