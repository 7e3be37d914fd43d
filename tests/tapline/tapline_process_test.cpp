// The tapline program itself (tapline.exe under Wine), started beside this test with its
// standard streams in files: arguments, exit status, text output and standard input as a
// process sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/KeyServerProcess.h"
#include "tests/support/LogTestFolder.h"
#include "tests/support/OwnFolder.h"

namespace {

typedef std::vector<std::string> Lines;

struct Outcome {
  int status = -1;
  std::string out;  // line ends as LF, whatever the platform writes
  std::string err;
};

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
#ifdef _WIN32
    const char kProgram[] = "tapline.exe";
#else
    const char kProgram[] = "tapline";
#endif
    CChildProcess tapline(OwnFolder() + kProgram, arguments, m_folder.string(), strIn);
    Outcome outcome;
    outcome.status = tapline.Wait();
    outcome.out = tapline.Out();
    outcome.err = tapline.Err();
    return outcome;
  }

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
  EXPECT_NE(outcome.err.find("3文字目の「"), std::string::npos) << outcome.err;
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

}  // namespace
