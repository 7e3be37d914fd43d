// The tapline program itself (tapline.exe under Wine), started beside this test with its
// standard streams in files: arguments, exit status, text output and standard input as a
// process sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/KeyServerProcess.h"
#include "tests/support/LogTestFolder.h"
#include "tests/support/OwnFolder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#endif

namespace {

typedef std::vector<std::string> Lines;

struct Outcome {
  int status = -1;
  std::string out;  // line ends as LF, whatever the platform writes
  std::string err;
};

std::string ReadText(const std::filesystem::path& path) {
  std::string strLines;
  for (const char ch : ReadFileBytes(path)) {
    if (ch != '\r') strLines += ch;
  }
  return strLines;
}

class TaplineProcess : public LogTestFolder {
 protected:
  void TearDown() override {
    m_server.reset();
    LogTestFolder::TearDown();
  }

  void StartServer(const Lines& options) {
    m_server.reset(new CKeyServerProcess(options));
    ASSERT_NE(0, m_server->Port());
    std::ofstream(m_folder / "Tapdeck.ini", std::ios::binary) << "[CommProp]\r\n";
    std::ofstream(m_folder / "Tapline.ini", std::ios::binary)
        << "[CommProp01]\r\nHostName=127.0.0.1\r\nPortNumber=" << m_server->Port() << "\r\n";
  }

  Outcome Run(const Lines& arguments, const std::string& strIn = "") {
    const std::filesystem::path in = m_folder / "in", out = m_folder / "out",
                                err = m_folder / "err";
    std::ofstream(in, std::ios::binary) << strIn;
    Outcome outcome;
#ifdef _WIN32
    std::string strCommandLine = "\"" + OwnFolder() + "tapline.exe\"";
    for (const std::string& strArgument : arguments) strCommandLine += " \"" + strArgument + "\"";
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE hIn = CreateFileA(in.string().c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    HANDLE hOut = CreateFileA(out.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, 0, nullptr);
    HANDLE hErr = CreateFileA(err.string().c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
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
      WaitForSingleObject(process.hProcess, INFINITE);
      DWORD dwStatus = 0;
      GetExitCodeProcess(process.hProcess, &dwStatus);
      outcome.status = static_cast<int>(dwStatus);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
    for (HANDLE hFile : {hIn, hOut, hErr}) CloseHandle(hFile);
#else
    Lines all = {OwnFolder() + "tapline"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& strArgument : all) argv.push_back(&strArgument[0]);
    argv.push_back(nullptr);
    const pid_t nPid = fork();
    if (nPid == 0) {
      const int anFiles[3] = {open(in.c_str(), O_RDONLY),
                              open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                              open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
      for (int i = 0; i < 3; ++i) dup2(anFiles[i], i);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int nStatus = 0;
    if (nPid > 0 && waitpid(nPid, &nStatus, 0) == nPid && WIFEXITED(nStatus)) {
      outcome.status = WEXITSTATUS(nStatus);
    }
#endif
    outcome.out = ReadText(out);
    outcome.err = ReadText(err);
    return outcome;
  }

#ifndef _WIN32
  // Runs the program with its standard error on a pseudo-terminal, as a user's terminal
  // would have it; err holds what the terminal received (nothing is read from it).
  Outcome RunOnTerminal(const Lines& arguments) {
    Outcome outcome;
    const int nMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (nMaster < 0 || grantpt(nMaster) != 0 || unlockpt(nMaster) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return outcome;
    }
    // Held here until the program has it, so that reading ends only once the program
    // has closed it.
    const int nTerminal = open(ptsname(nMaster), O_RDWR | O_NOCTTY);
    const std::filesystem::path out = m_folder / "out";
    Lines all = {OwnFolder() + "tapline"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& strArgument : all) argv.push_back(&strArgument[0]);
    argv.push_back(nullptr);
    const pid_t nPid = fork();
    if (nPid == 0) {
      dup2(open("/dev/null", O_RDONLY), 0);
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      dup2(nTerminal, 2);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(nTerminal);
    // What the terminal received, until its last holder has closed it.
    char achBuffer[4096];
    ssize_t nRead;
    while ((nRead = read(nMaster, achBuffer, sizeof(achBuffer))) > 0) {
      outcome.err.append(achBuffer, static_cast<size_t>(nRead));
    }
    close(nMaster);
    int nStatus = 0;
    if (nPid > 0 && waitpid(nPid, &nStatus, 0) == nPid && WIFEXITED(nStatus)) {
      outcome.status = WEXITSTATUS(nStatus);
    }
    outcome.out = ReadText(out);
    return outcome;
  }
#endif

  std::unique_ptr<CKeyServerProcess> m_server;
};

TEST_F(TaplineProcess, TypesFromTheCommandLineAndFromStandardInput) {
  StartServer({});
  const std::string strSettings = m_folder.string();
  Outcome outcome = Run({"--settings", strSettings, "type", "Hi, you!"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Standard input keeps its bytes: CR LF is one Enter, and a Ctrl+Z is no end of file.
  outcome = Run({"--settings", strSettings, "type", "-"}, "a\r\nb\x1A");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("4文字目の「\\x1A」"), std::string::npos) << outcome.err;
  outcome = Run({"--settings", strSettings, "type", "-"}, "a\r\nb");
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  ASSERT_TRUE(m_server->WaitForRecords(17));
  EXPECT_EQ(m_server->KeyPresses(),
            (Lines{"KeyPress 10 48", "KeyPress 49", "KeyPress BC", "KeyPress 20", "KeyPress 59",
                   "KeyPress 4F", "KeyPress 55", "KeyPress 10 31", "KeyPress 41", "KeyPress 0D",
                   "KeyPress 42"}));
}

TEST_F(TaplineProcess, KanaFromTheCommandLineIsNamedAndNothingIsSent) {
  StartServer({});
  // Arrives in the program's own coding: Shift-JIS under Wine, UTF-8 natively.
  const Outcome outcome = Run({"--settings", m_folder.string(), "type", "OKです"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("3文字目の「で」。"), std::string::npos) << outcome.err;
  EXPECT_TRUE(m_server->Records().empty());
}

TEST_F(TaplineProcess, ExitStatusAndTextOutput) {
  StartServer({"--capslock", "1"});
  const std::string strSettings = m_folder.string();
  struct Case {
    Lines arguments;
    int status;
    const char* out;  // null: not looked at
  };
  const Case cases[] = {
      {{"--settings", strSettings, "state"}, 0, "NumLock: オフ\nCapsLock: オン\n"},
      {{"--settings", strSettings, "keys", "Ctrl+Alt+Del"}, 0, ""},
      {{"--settings", strSettings, "power", "off"}, 2, ""},
      {{"--settings", strSettings, "power", "off", "--yes"},
       0,
       "127.0.0.1 にシャットダウンを要求しました。\n"},
      {{"--help"}, 0, nullptr},
      // Beside the program there are no settings files.
      {{"state"}, 2, ""},
      {{"--settings", strSettings}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    if (c.out != nullptr) {
      EXPECT_EQ(outcome.out, c.out);
    }
  }
  ASSERT_TRUE(m_server->WaitForRecords(12));
  EXPECT_EQ(m_server->KeyPresses(), Lines{"KeyPress 11 12 2E"});
  m_server.reset();
  const Outcome outcome = Run({"--settings", strSettings, "state"});
  EXPECT_EQ(outcome.status, 3);
}

#ifndef _WIN32
// On a terminal a text that takes its time shows its progress on one line of standard
// error, rewritten in place, up to the whole count, and erased at the end. Each key
// press is answered late, so that the text takes longer than the half second before the
// line first shows.
TEST_F(TaplineProcess, TypeShowsItsProgressOnATerminal) {
  StartServer({"--misbehave-on", "4", "--delay-ms", "150"});
  const Outcome outcome = Run({"--settings", m_folder.string(), "type", "abcdefghij"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "") << "no progress line off a terminal";

  const Outcome shown = RunOnTerminal({"--settings", m_folder.string(), "type", "abcdefghij"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, "");
  // "\r3 / 10 文字\r7 / 10 文字\r10 / 10 文字\r             \r": counts that only grow,
  // the last the whole text, then the line blanked.
  const std::regex line("\r([0-9]+) / 10 文字");
  int nLast = 0;
  std::string strRest = shown.err;
  for (std::smatch match; std::regex_search(strRest, match, line); strRest = match.suffix().str()) {
    EXPECT_EQ(match.position(0), 0) << "nothing between two lines: " << shown.err;
    const int nCount = std::atoi(match[1].str().c_str());
    EXPECT_GE(nCount, nLast) << shown.err;
    nLast = nCount;
  }
  EXPECT_EQ(nLast, 10) << shown.err;
  EXPECT_TRUE(std::regex_match(strRest, std::regex("\r +\r"))) << shown.err;
}
#endif

}  // namespace
