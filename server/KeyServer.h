// A reference keyboard server for tests and trial runs: it answers the client's requests
// as a real server would, records each of them, and touches nothing on its own computer.
#pragma once

#include <functional>
#include <string>

struct KeyServerOptions {
  std::string m_strHost = "127.0.0.1";
  unsigned short m_nPort = 50020;
  bool m_bAllowNonLocal = false;
  std::string m_strPortFile;     // receives the port actually bound (for --port 0)
  std::string m_strLogFile;      // one record line per request
  std::string m_strRequestFile;  // every complete request as it arrived, one line each
  std::string m_strPermitId;
  char m_chNumLock = '0';
  char m_chCapsLock = '0';
  // An accepted press of NumLock or CapsLock switches that lock, as it would on the
  // computer the server stands for; otherwise the locks keep their configured states.
  bool m_bToggleLocks = false;
  bool m_bRefuseKeys = false;
  int m_nRefuseKeysFrom = 0;  // refuse the Nth key press of the server's run and all after it
  int m_nMaxSeconds = 300;
  // Misbehaviour, for the client's tests; applies to every command, or to one only.
  int m_nMisbehaveOn = -1;
  bool m_bCloseAtOnce = false;  // accept, then close at once
  int m_nDelayMs = 0;
  // A reply waits until this file exists: a test holds one server's replies until another
  // server has seen its request.
  std::string m_strHoldUntil;
  bool m_bSilent = false;
  bool m_bSplit = false;
  bool m_bBadLength = false;
  bool m_bCloseMidReply = false;
  bool m_bHugeReply = false;  // a reply of 1 MiB with no line end
  bool m_bGarbage = false;    // bytes that are no reply, control bytes among them
  bool m_bNeverRead = false;  // accept every connection and never read from it
  // For a program that runs the server in-process: called on the server's thread with each
  // complete request as soon as it has been read, before it is recorded and answered.
  std::function<void(const std::string&)> m_onRequest;
};

// Parses the command line; false (after a message on stderr) when it is wrong.
bool ParseKeyServerOptions(int argc, char** argv, KeyServerOptions* pOptions);

// Serves connections one after the other until m_nMaxSeconds have passed; returns the
// process exit code.
int RunKeyServer(const KeyServerOptions& options);
