// Runs the reference keyboard server (keyserver, beside the test program) as a child
// process on a free loopback port, for tests that need a real server.
#pragma once

#include <string>
#include <vector>

class CKeyServerProcess {
 public:
  // Starts the server with these options added to its own (--port 0, --port-file,
  // --log, --requests) and waits until it listens; Port() is 0 when it did not start (bad options,
  // address in use).
  explicit CKeyServerProcess(const std::vector<std::string>& options = {});
  ~CKeyServerProcess();
  CKeyServerProcess(const CKeyServerProcess&) = delete;
  CKeyServerProcess& operator=(const CKeyServerProcess&) = delete;

  unsigned short Port() const { return m_nPort; }
  // The lines recorded so far, one per request (and per connection opened and closed).
  std::vector<std::string> Records() const;
  // Waits (a bounded time) until at least nCount lines are recorded; false if not.
  bool WaitForRecords(size_t nCount) const;
  // The records of key presses only ("KeyPress 10 41"), in the order they came.
  std::vector<std::string> KeyPresses() const;
  // Every complete request whole, as it arrived ("8,4,41,0,0"), one per line; bytes
  // outside printable ASCII and the backslash written as \xNN.
  std::vector<std::string> Requests() const;
  bool WaitForRequests(size_t nCount) const;
  // Whether the server has stopped by itself.
  bool HasEnded();

 private:
  void Stop();
  std::vector<std::string> ReadLines(const char* pszName) const;
  bool WaitForLines(const char* pszName, size_t nCount) const;

  std::string m_strFolder;
  unsigned short m_nPort = 0;
#ifdef _WIN32
  void* m_hProcess = nullptr;
#else
  int m_nPid = -1;
#endif
};
