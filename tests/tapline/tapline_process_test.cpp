// The tapline program itself (tapline.exe under Wine), started beside this test with its
// standard streams in files: arguments, exit status, text output and standard input as a
// process sees them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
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

#ifdef _WIN32
const char kProgram[] = "tapline.exe";
#else
const char kProgram[] = "tapline";
#endif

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
    CChildProcess tapline(OwnFolder() + kProgram, arguments, m_folder.string(), strIn);
    Outcome outcome;
    outcome.status = tapline.Wait();
    outcome.out = tapline.Out();
    outcome.err = tapline.Err();
    return outcome;
  }

  // Starts tapline with these arguments, to be stopped with Ctrl+C. On Windows it shares
  // a console with this test, which ignores that console's Ctrl+C meanwhile: the console
  // is made after the servers, which do not share it.
  void Start(const Lines& arguments) {
#ifdef _WIN32
    FreeConsole();
    AllocConsole();
#endif
    m_tapline.reset(new CChildProcess(OwnFolder() + kProgram, arguments, m_folder.string()));
#ifdef _WIN32
    // Not inherited by tapline, which was started before.
    SetConsoleCtrlHandler(nullptr, TRUE);
#endif
  }

  // Waits (a bounded time) until standard error holds the text.
  bool WaitForErr(const std::string& strText) {
    for (int i = 0; i < 1500; ++i) {
      if (m_tapline->Err().find(strText) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The exit status of the started tapline, -1 when it was ended by a signal.
  int WaitForExit() {
    const int nStatus = m_tapline->Wait();
#ifdef _WIN32
    SetConsoleCtrlHandler(nullptr, FALSE);
    FreeConsole();
#endif
    return nStatus;
  }

  std::unique_ptr<CChildProcess> m_tapline;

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
    std::ifstream file(out, std::ios::binary);
    outcome.out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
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
       "接続先にシャットダウンを要求しました（127.0.0.1）\n"},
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

TEST_F(TaplineProcess, CtrlCStopsAfterTheKeyInFlightAndSaysHowManyArrived) {
  StartServer({"--delay-ms", "50"});
  const std::string strText(200, 'a');
  Start({"--settings", m_folder.string(), "type", strText});
  // Connected, authenticated, the key states asked for and two keys in.
  ASSERT_TRUE(m_server->WaitForRecords(3 + 2));
  m_tapline->CtrlC();
  EXPECT_EQ(WaitForExit(), 130);
  const std::string strErr = m_tapline->Err();
  const std::string strStopped = "tapline: 送信を中止しました（";
  const size_t nAt = strErr.find(strStopped);
  ASSERT_NE(nAt, std::string::npos) << strErr;
  const size_t nSent = std::strtoul(strErr.c_str() + nAt + strStopped.size(), nullptr, 10);
  EXPECT_NE(strErr.find("（" + std::to_string(nSent) + " / 200 文字）\n"), std::string::npos)
      << strErr;
  // As many as the server received, and the connection closed.
  ASSERT_TRUE(m_server->WaitForRecords(3 + nSent + 1));
  EXPECT_EQ(m_server->KeyPresses().size(), nSent);
  EXPECT_EQ(m_server->Records().back(), "Closed");
}

TEST_F(TaplineProcess, CtrlCStopsEveryProfileAfterItsKeyInFlightAndReportsEach) {
  StartServer({"--delay-ms", "50"});
  CKeyServerProcess second({"--delay-ms", "50"});
  ASSERT_NE(second.Port(), 0);
  std::ofstream(m_folder / "Tapline.ini", std::ios::binary)
      << "[CommProp01]\r\nHostName=127.0.0.1\r\nPortNumber=" << m_server->Port()
      << "\r\n[CommProp02]\r\nHostName=127.0.0.1\r\nPortNumber=" << second.Port() << "\r\n";
  Start({"--settings", m_folder.string(), "--profile", "1-2", "--json", "type",
         std::string(200, 'a')});
  ASSERT_TRUE(m_server->WaitForRecords(3 + 2));
  ASSERT_TRUE(second.WaitForRecords(3 + 2));
  m_tapline->CtrlC();
  EXPECT_EQ(WaitForExit(), 130);
  const std::string strOut = m_tapline->Out();
  size_t nAt = 0;
  for (CKeyServerProcess* pServer : {m_server.get(), &second}) {
    nAt = strOut.find("\"outcome\":\"cancelled\"", nAt);
    ASSERT_NE(nAt, std::string::npos) << strOut;
    nAt = strOut.find("\"sent\":", nAt);
    ASSERT_NE(nAt, std::string::npos) << strOut;
    const size_t nSent = std::strtoul(strOut.c_str() + nAt + 7, nullptr, 10);
    ASSERT_TRUE(pServer->WaitForRecords(3 + nSent + 1));
    EXPECT_EQ(pServer->KeyPresses().size(), nSent);
  }
}

TEST_F(TaplineProcess, ASecondCtrlCEndsItAtOnce) {
  // The first key's reply never comes: the first Ctrl+C would wait for it.
  StartServer({"--misbehave-on", "4", "--silent"});
  Start({"--settings", m_folder.string(), "type", "abc"});
  ASSERT_TRUE(m_server->WaitForRecords(4));
  m_tapline->CtrlC();
  ASSERT_TRUE(WaitForErr("中止します"));
  m_tapline->CtrlC();
  EXPECT_EQ(WaitForExit(), 130);
  EXPECT_EQ(m_tapline->Err().find("送信を中止しました"), std::string::npos);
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
