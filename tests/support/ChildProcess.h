// A program of the build run as a child process with its standard streams in files, for
// tests that run the programs themselves: arguments, exit status, text output, standard
// input, as a process sees them.
#pragma once

#include <string>
#include <vector>

class CChildProcess {
 public:
  // Starts the program with the arguments; standard input gives strIn, standard output
  // and error go to files in strFolder. Natively the variables named in unset are taken
  // out of its environment.
  CChildProcess(const std::string& strProgram, const std::vector<std::string>& arguments,
                const std::string& strFolder, const std::string& strIn = "",
                const std::vector<std::string>& unset = {});
  // Ends it if it still runs.
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  bool HasEnded();
  // Waits for its end: its exit status, -1 when it did not start or end normally.
  int Wait();
  // Natively SIGINT, as Ctrl+C sends it, then waits; on Windows it is ended.
  int Interrupt();
  // Ctrl+C as a user gives it, without waiting: SIGINT natively; on Windows the Ctrl+C of
  // the console it shares with this process.
  void CtrlC();
  // What it wrote so far, line ends as LF whatever the platform writes.
  std::string Out() const;
  std::string Err() const;
#ifdef _WIN32
  // The process handle, for a wait that also pumps messages.
  void* Handle() const { return m_hProcess; }
#endif

 private:
  std::string m_strOut;
  std::string m_strErr;
  int m_nStatus = -1;
#ifdef _WIN32
  void* m_hProcess = nullptr;
#else
  int m_nPid = -1;
#endif
};
