// tapline: the keyboard server's client for scripts. It types a text, presses named key
// combinations, reads the lock-key states, asks for a restart or shutdown or wakes the
// computer, on one computer or on several at once, with the program's settings files,
// wire protocol, request run and operation log.
#pragma once

#include <cstdio>

#include "tapline/Interruption.h"

// Exit statuses; with several computers, the highest of theirs.
constexpr int kExitDone = 0;
constexpr int kExitRefused = 1;       // by the server, or the power question answered no
constexpr int kExitUsage = 2;         // bad usage, settings or text; nothing was sent
constexpr int kExitNoConnection = 3;  // no connection, or the connection was lost
// kExitInterrupted (130): stopped by Ctrl+C.

// Computers that one command runs on at the same time, each over its own connection.
constexpr int kMaxConnectionsAtOnce = 16;

// Where a run reads and writes, and whether a person sits at the other end.
struct TaplineConsole {
  std::FILE* in;
  std::FILE* out;
  std::FILE* err;
  bool inIsTerminal;   // power may ask its question
  bool errIsTerminal;  // a long run shows its progress
  // Ctrl+C, as the platform hands it over; null: none comes.
  CInterruption* pInterruption = nullptr;
};

// Runs the command line (argv[0] is the program) and returns the exit status.
int RunTapline(int argc, char** argv, const TaplineConsole& console);
