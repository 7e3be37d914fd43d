#include "tapline/Interruption.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>

#include <thread>
#endif

namespace {

CInterruption* g_pInterruption = nullptr;
std::FILE* g_pErr = nullptr;

// One Ctrl+C: the end of the program, or the runs asked to stop.
void OnCtrlC() {
  if (g_pInterruption->Interrupt()) std::_Exit(kExitInterrupted);
  std::fputs(
      "\ntapline: 中止します。送信中のキーが届くのを待っています"
      "（もう一度 Ctrl+C を押すと直ちに終了します）\n",
      g_pErr);
  std::fflush(g_pErr);
}

#ifdef _WIN32
BOOL WINAPI ConsoleCtrlHandler(DWORD dwType) {
  if (dwType != CTRL_C_EVENT) return FALSE;
  OnCtrlC();
  return TRUE;
}
#endif

}  // namespace

void HandleCtrlC(CInterruption& interruption, std::FILE* pErr) {
  g_pInterruption = &interruption;
  g_pErr = pErr;
#ifdef _WIN32
  SetConsoleCtrlHandler(ConsoleCtrlHandler, TRUE);
#else
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
  std::thread([interrupt] {
    while (true) {
      int nSignal = 0;
      if (sigwait(&interrupt, &nSignal) == 0) OnCtrlC();
    }
  }).detach();
#endif
}
