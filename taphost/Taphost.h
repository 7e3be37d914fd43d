// taphost: the keyboard server that presses, on the computer it runs on, the keys that
// Tapdeck and tapline send. The command line, its settings, its log and its end.
#pragma once

#include <atomic>
#include <cstdio>

// Exit statuses.
constexpr int kExitDone = 0;         // ended by Ctrl+C or a stop
constexpr int kExitCannotStart = 1;  // no way to press keys, or the address cannot be had
constexpr int kExitSettings = 2;     // bad usage or settings, or unsafe to start as set

// Runs the command line (argv[0] is the program) until stop becomes true; returns the
// exit status. Help goes to pOut, messages and the log to pErr.
int RunTaphost(int argc, char** argv, std::FILE* pOut, std::FILE* pErr,
               const std::atomic<bool>& stop);
