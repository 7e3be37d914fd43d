// Ctrl+C for tapline. Before anything is sent it ends the program at once. Once the runs
// have begun, the first asks every run to stop after the key in flight, so that each can
// say how far it came; a second ends the program at once. Exit status 130 either way.
#pragma once

#include <atomic>
#include <cstdio>

// Exit status of a program ended by Ctrl+C, as the shells give it.
constexpr int kExitInterrupted = 130;

class CInterruption {
 public:
  // The runs have begun: from now on a first Ctrl+C asks them to stop.
  void BeginSending() { m_bSending = true; }
  // A Ctrl+C has asked the runs to stop.
  bool Requested() const { return m_nCount > 0; }
  // One Ctrl+C, from any thread; true when the program is to end at once.
  bool Interrupt() { return ++m_nCount > 1 || !m_bSending; }

 private:
  std::atomic<bool> m_bSending{false};
  std::atomic<int> m_nCount{0};
};

// Hands the process's Ctrl+C to interruption, saying on pErr what the first one does; a
// Ctrl+C that ends the program ends it with kExitInterrupted. Natively SIGINT is taken by
// a thread of its own and blocked in every other thread, so that no call of a run is cut
// short by it: call this before any other thread starts. On Windows it is a console
// control handler.
void HandleCtrlC(CInterruption& interruption, std::FILE* pErr);
