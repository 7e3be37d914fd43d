/*
 * Starts the server program from the test program's own folder, giving it a new temporary folder
 * for its port file, records and requests. The constructor starts the child and then polls the
 * port file every 20 ms. It stops when a number can be read, when the child ends, or after 30
 * seconds, and m_nPort stays 0 on any failure. The readers reopen the records or requests file on
 * each call, and the waits poll those files the same way. The destructor stops the child first,
 * then removes the known files and the folder.
 */
#include "tests/support/KeyServerProcess.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#endif

#include "tests/support/OwnFolder.h"

namespace {

// A new process under Wine takes a few seconds to start.
const int kStartSeconds = 30;

#ifdef _WIN32
const char kSeparator = '\\';
const char kProgram[] = "keyserver.exe";

// Tries keyserver-<pid>-0, then -1, and so on in the temp folder until one is created. Any error
// other than the name already existing gives "", and then the constructor starts nothing.
std::string MakeFolder() {
  char szTemp[MAX_PATH] = {};
  GetTempPathA(sizeof(szTemp), szTemp);
  for (int i = 0;; ++i) {
    const std::string strFolder = std::string(szTemp) + "keyserver-" +
                                  std::to_string(GetCurrentProcessId()) + "-" + std::to_string(i);
    if (CreateDirectoryA(strFolder.c_str(), nullptr)) return strFolder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
  }
}
#else
const char kSeparator = '/';
const char kProgram[] = "keyserver";

std::string MakeFolder() {
  // mkdtemp replaces the XXXXXX in the array itself, so the array then holds the created folder's
  // name; on failure the result is "".
  char szTemplate[] = "/tmp/keyserver-XXXXXX";
  return mkdtemp(szTemplate) != nullptr ? szTemplate : "";
}
#endif

}  // namespace

CKeyServerProcess::CKeyServerProcess(const std::vector<std::string>& options)
    : m_strFolder(MakeFolder()) {
  if (m_strFolder.empty()) return;
  const std::string strPortFile = m_strFolder + kSeparator + "port";
  // "--port 0" leaves the choice of port to the server, which reports it through the port file
  // read below.
  std::vector<std::string> arguments = {OwnFolder() + kProgram,
                                        "--port",
                                        "0",
                                        "--port-file",
                                        strPortFile,
                                        "--log",
                                        m_strFolder + kSeparator + "records",
                                        "--requests",
                                        m_strFolder + kSeparator + "requests"};
  // The caller's options follow the fixed ones.
  arguments.insert(arguments.end(), options.begin(), options.end());
#ifdef _WIN32
  std::string strCommandLine;
  for (const std::string& strArgument : arguments) {
    // Each argument is quoted so that a path with spaces stays one argument.
    strCommandLine += "\"" + strArgument + "\" ";
  }
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // CreateProcessA may write into its command-line buffer, so it gets a mutable pointer rather
  // than c_str().
  if (!CreateProcessA(nullptr, &strCommandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return;
  }
  // Only the process handle is kept, for HasEnded and Stop.
  CloseHandle(process.hThread);
  m_hProcess = process.hProcess;
#else
  std::vector<char*> argv;
  // The argv entries point into the strings of arguments, which outlive execv; execv needs the
  // closing nullptr.
  for (std::string& strArgument : arguments) argv.push_back(&strArgument[0]);
  argv.push_back(nullptr);
  m_nPid = fork();
  if (m_nPid == 0) {
    execv(argv[0], argv.data());
    // Reached only when execv failed; _exit ends the forked copy without running the parent's exit
    // handlers.
    _exit(127);
  }
  if (m_nPid < 0) return;
#endif
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream portFile(strPortFile);
    unsigned int nPort = 0;
    // Fails while the file is missing or holds no number yet, and the loop retries.
    if (portFile >> nPort) {
      m_nPort = static_cast<unsigned short>(nPort);
      return;
    }
    // A child that has already exited (bad options, address in use) ends the wait at once, leaving
    // the port 0.
    if (HasEnded()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool CKeyServerProcess::HasEnded() {
#ifdef _WIN32
  if (m_hProcess == nullptr) return true;
  return WaitForSingleObject(m_hProcess, 0) == WAIT_OBJECT_0;
#else
  if (m_nPid <= 0) return true;
  // With WNOHANG, waitpid returns 0 while the child runs. Once the child is reaped, the pid
  // becomes -1 so that Stop does not wait on it again.
  if (waitpid(m_nPid, nullptr, WNOHANG) != m_nPid) return false;
  m_nPid = -1;
  return true;
#endif
}

CKeyServerProcess::~CKeyServerProcess() {
  Stop();
  if (m_strFolder.empty()) return;
  // Only these names are removed, so rmdir fails if the server left anything else in the folder.
  for (const char* pszName : {"port", "port.tmp", "records", "requests"}) {
    std::remove((m_strFolder + kSeparator + pszName).c_str());
  }
#ifdef _WIN32
  RemoveDirectoryA(m_strFolder.c_str());
#else
  rmdir(m_strFolder.c_str());
#endif
}

void CKeyServerProcess::Stop() {
#ifdef _WIN32
  if (m_hProcess == nullptr) return;
  TerminateProcess(m_hProcess, 0);
  WaitForSingleObject(m_hProcess, INFINITE);
  CloseHandle(m_hProcess);
  m_hProcess = nullptr;
#else
  if (m_nPid <= 0) return;
  // SIGTERM, then a blocking waitpid that reaps the child.
  kill(m_nPid, SIGTERM);
  waitpid(m_nPid, nullptr, 0);
  m_nPid = -1;
#endif
}

std::vector<std::string> CKeyServerProcess::Records() const { return ReadLines("records"); }

bool CKeyServerProcess::WaitForRecords(size_t nCount) const {
  return WaitForLines("records", nCount);
}

std::vector<std::string> CKeyServerProcess::KeyPresses() const {
  std::vector<std::string> presses;
  // rfind from position 0 matches only at the start, so this is a prefix test.
  for (const std::string& strRecord : Records()) {
    if (strRecord.rfind("KeyPress", 0) == 0) presses.push_back(strRecord);
  }
  return presses;
}

std::vector<std::string> CKeyServerProcess::Requests() const { return ReadLines("requests"); }

bool CKeyServerProcess::WaitForRequests(size_t nCount) const {
  return WaitForLines("requests", nCount);
}

std::vector<std::string> CKeyServerProcess::ReadLines(const char* pszName) const {
  std::vector<std::string> lines;
  std::ifstream file(m_strFolder + kSeparator + pszName);
  std::string strLine;
  while (std::getline(file, strLine)) lines.push_back(strLine);
  return lines;
}

bool CKeyServerProcess::WaitForLines(const char* pszName, size_t nCount) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
  // Each pass rereads the whole file; the deadline reuses the 30-second start limit.
  while (ReadLines(pszName).size() < nCount) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}
