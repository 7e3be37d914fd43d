/*
 * Runs a program with standard input from a file and standard output and error into files, on
 * Windows and natively alike. The constructor writes the input file under names numbered by a
 * counter shared by all instances. On Windows it passes inheritable handles and a quoted command
 * line; natively it forks and redirects in the child before execv. HasEnded, Wait and Interrupt
 * reap the process once and keep its status in m_nStatus; Out and Err reread the files without CR.
 */
#include "tests/support/ChildProcess.h"

#include <atomic>
#include <fstream>

#include "tests/support/FileBytes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#endif

namespace {

#ifdef _WIN32
// An argument on a command line as the C runtime reads it back: in quotes, a quote in it
// after a backslash, and the backslashes before a quote (its own or the closing one)
// doubled.
std::string Quoted(const std::string& strArgument) {
  std::string strQuoted = "\"";
  size_t nBackslashes = 0;
  for (const char ch : strArgument) {
    if (ch == '\\') {
      ++nBackslashes;
      continue;
    }
    strQuoted.append(ch == '"' ? nBackslashes * 2 + 1 : nBackslashes, '\\');
    strQuoted += ch;
    nBackslashes = 0;
  }
  strQuoted.append(nBackslashes * 2, '\\');
  return strQuoted + "\"";
}
#endif

std::string ReadText(const std::string& strPath) {
  std::string strText;
  for (const char ch : ReadFileBytes(strPath)) {
    // Every CR goes, not just one before LF.
    if (ch != '\r') strText += ch;
  }
  return strText;
}

}  // namespace

CChildProcess::CChildProcess(const std::string& strProgram,
                             const std::vector<std::string>& arguments,
                             const std::string& strFolder, const std::string& strIn,
                             const std::vector<std::string>& unset) {
  // Names of its own, so that several children may share a folder.
  static std::atomic<int> s_nChildren(0);
  // The atomic counter gives concurrent constructors distinct names such as child1.in and
  // child2.in.
  const std::string strBase = strFolder + "/child" + std::to_string(++s_nChildren);
  const std::string strInPath = strBase + ".in";
  m_strOut = strBase + ".out";
  m_strErr = strBase + ".err";
  std::ofstream(strInPath, std::ios::binary) << strIn;
#ifdef _WIN32
  (void)unset;
  std::string strCommandLine = Quoted(strProgram);
  for (const std::string& strArgument : arguments) strCommandLine += " " + Quoted(strArgument);
  // Inheritable handles, with bInheritHandles TRUE below, become the child's standard streams.
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE hIn = CreateFileA(strInPath.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  HANDLE hOut = CreateFileA(m_strOut.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                            CREATE_ALWAYS, 0, nullptr);
  HANDLE hErr = CreateFileA(m_strErr.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                            CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = hIn;
  startup.hStdOutput = hOut;
  startup.hStdError = hErr;
  PROCESS_INFORMATION process = {};
  if (CreateProcessA(nullptr, &strCommandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process)) {
    CloseHandle(process.hThread);
    m_hProcess = process.hProcess;
  }
  // The child holds its own inherited copies; FILE_SHARE_READ lets Out and Err read while it
  // writes.
  for (HANDLE hFile : {hIn, hOut, hErr}) CloseHandle(hFile);
#else
  std::vector<std::string> all = {strProgram};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& strArgument : all) argv.push_back(&strArgument[0]);
  argv.push_back(nullptr);
  // A failed fork leaves -1, which every member treats as no process.
  m_nPid = fork();
  if (m_nPid == 0) {
    const int anFiles[3] = {open(strInPath.c_str(), O_RDONLY),
                            open(m_strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                            open(m_strErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
    // Descriptors 0, 1 and 2 take the files; unsetenv here changes only the child's environment.
    for (int i = 0; i < 3; ++i) dup2(anFiles[i], i);
    for (const std::string& strName : unset) unsetenv(strName.c_str());
    execv(argv[0], argv.data());
    // Reached only when execv fails, so Wait then reports 127.
    _exit(127);
  }
#endif
}

CChildProcess::~CChildProcess() {
#ifdef _WIN32
  if (m_hProcess == nullptr) return;
  if (!HasEnded()) TerminateProcess(m_hProcess, 1);
  Wait();
#else
  if (m_nPid <= 0) return;
  if (!HasEnded()) kill(m_nPid, SIGKILL);
  Wait();
#endif
}

bool CChildProcess::HasEnded() {
#ifdef _WIN32
  return m_hProcess == nullptr || WaitForSingleObject(m_hProcess, 0) == WAIT_OBJECT_0;
#else
  if (m_nPid <= 0) return true;
  int nStatus = 0;
  // WNOHANG returns at once; once the process is reaped, m_nPid becomes -1 so it is never waited
  // for again.
  if (waitpid(m_nPid, &nStatus, WNOHANG) != m_nPid) return false;
  m_nStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
  m_nPid = -1;
  return true;
#endif
}

int CChildProcess::Wait() {
#ifdef _WIN32
  if (m_hProcess == nullptr) return m_nStatus;
  WaitForSingleObject(m_hProcess, INFINITE);
  DWORD dwStatus = 0;
  if (GetExitCodeProcess(m_hProcess, &dwStatus)) m_nStatus = static_cast<int>(dwStatus);
  CloseHandle(m_hProcess);
  m_hProcess = nullptr;
#else
  if (m_nPid <= 0) return m_nStatus;
  int nStatus = 0;
  if (waitpid(m_nPid, &nStatus, 0) == m_nPid) {
    m_nStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
  }
  m_nPid = -1;
#endif
  return m_nStatus;
}

int CChildProcess::Interrupt() {
#ifdef _WIN32
  // On Windows the process is terminated with exit code 1, which Wait then reports.
  if (m_hProcess != nullptr && !HasEnded()) TerminateProcess(m_hProcess, 1);
#else
  if (m_nPid > 0) kill(m_nPid, SIGINT);
#endif
  return Wait();
}

void CChildProcess::CtrlC() {
#ifdef _WIN32
  // Group 0 is every process on this console, this one included.
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
#else
  if (m_nPid > 0) kill(m_nPid, SIGINT);
#endif
}

std::string CChildProcess::Out() const { return ReadText(m_strOut); }

std::string CChildProcess::Err() const { return ReadText(m_strErr); }
