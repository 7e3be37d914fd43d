// Tapdeck.exe in a process of its own, connected to the reference server with real
// clicks, and closed while its worker waits for a server that never answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/AppDriver.h"
#include "tests/support/KeyServerProcess.h"

namespace {

typedef std::vector<std::string> Lines;

const char kTapdeckIni[] = "[CommProp]\r\nRecvWaitTime=10\r\nWriteLog=0\r\n";

std::string Tapline(unsigned short nPort) {
  return "[CommProp01]\r\nHostName=127.0.0.1\r\nPortNumber=" + std::to_string(nPort) +
         "\r\nConnWaitTime=5\r\n";
}

class ConnectionProcess : public testing::Test {
 protected:
  // The program with strTapdeck as its Tapdeck.ini, started from the folder strStartFolder
  // of the run's folder (by default the run's folder itself, where the program is).
  void Launch(const Lines& serverOptions, const std::string& strTapdeck = kTapdeckIni,
              const std::string& strStartFolder = "") {
    m_server.reset(new CKeyServerProcess(serverOptions));
    ASSERT_NE(0, m_server->Port());
    m_app.WriteFile("Tapdeck.ini", strTapdeck);
    m_app.WriteFile("Tapline.ini", Tapline(m_server->Port()));
    ASSERT_TRUE(m_app.Launch(strStartFolder.empty() ? "" : m_app.Folder() + "\\" + strStartFolder));
    m_hMain = m_app.WaitForMainWindow();
    ASSERT_NE(m_hMain, nullptr);
    m_hConnect = ::GetDlgItem(m_hMain, IDC_CONNECT);
    // Input reaches the window once it is up with the focus on the connect button.
    ASSERT_TRUE(CAppDriver::WaitUntil([&] { return m_app.FocusedWindow() == m_hConnect; }));
  }

  bool CaptionBecomes(const char* pszCaption) {
    return CAppDriver::WaitUntil([&] { return CAppDriver::WindowText(m_hConnect) == pszCaption; });
  }

  CAppDriver m_app;
  std::unique_ptr<CKeyServerProcess> m_server;
  HWND m_hMain = nullptr;
  HWND m_hConnect = nullptr;
};

TEST_F(ConnectionProcess, ButtonConnectsAndDisconnects) {
  Launch({});
  EXPECT_EQ(CAppDriver::WindowText(m_hConnect), "切");
  CAppDriver::Click(m_hConnect);
  ASSERT_TRUE(CaptionBecomes("入"));
  ASSERT_TRUE(m_server->WaitForRecords(3));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(m_hMain, IDC_PROFILE)));
  // Soon after the first, the second click may reach the button as a double click.
  CAppDriver::Click(m_hConnect);
  ASSERT_TRUE(CaptionBecomes("切"));
  ASSERT_TRUE(m_server->WaitForRecords(4));
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "KeyState 9014", "Closed"}));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(m_hMain, IDC_PROFILE)));
}

TEST_F(ConnectionProcess, ClosingWhileTheWorkerWaitsEndsTheProgram) {
  Launch({"--misbehave-on", "3", "--silent"});
  CAppDriver::Click(m_hConnect);
  ASSERT_TRUE(m_server->WaitForRecords(3));
  ::PostMessageA(m_hMain, WM_CLOSE, 0, 0);
  HWND hBox = m_app.WaitForMessageBox();
  ASSERT_NE(hBox, nullptr);
  ASSERT_TRUE(CAppDriver::PressButton(hBox, IDYES));
  DWORD nExitCode = 1;
  ASSERT_TRUE(m_app.WaitForExit(CAppDriver::kDefaultWaitMs, &nExitCode));
  EXPECT_EQ(nExitCode, 0u);
  // The server never answered: the program did not end by a reply.
  EXPECT_FALSE(m_server->HasEnded());
  ASSERT_TRUE(m_server->WaitForRecords(4));
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "KeyState 9014", "Closed"}));
}

// A relative log folder, the default "../log/" included, lies in the folder the program
// was started from, whatever folder the program itself is in: a Start-menu shortcut
// starts it from another.
struct LogFolderCase {
  const char* name;
  const char* logDir;  // the LogDir line of Tapdeck.ini, or none
  const char* folder;  // where the log is, in the run's folder (the program's)
};

class RelativeLogFolder : public ConnectionProcess,
                          public testing::WithParamInterface<LogFolderCase> {};

TEST_P(RelativeLogFolder, LiesInTheFolderTheProgramWasStartedFrom) {
  const LogFolderCase& c = GetParam();
  m_app.MakeFolder("start");
  m_app.MakeFolder("start\\here");
  ASSERT_NO_FATAL_FAILURE(Launch(
      {}, std::string("[CommProp]\r\nRecvWaitTime=10\r\nWriteLog=1\r\nLogLevel=6\r\n") + c.logDir,
      "start\\here"));
  ASSERT_TRUE(CAppDriver::PressButton(m_hMain, IDC_CONNECT));
  ASSERT_TRUE(m_server->WaitForRecords(3));
  ::PostMessageA(m_hMain, WM_COMMAND, MAKEWPARAM(IDC_KEY_A, STN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(m_hMain, IDC_KEY_A)));
  // The status line names the key once the run that wrote its records has ended.
  ASSERT_TRUE(CAppDriver::WaitUntil(
      [&] { return CAppDriver::WindowText(::GetDlgItem(m_hMain, IDC_STATUS)) == "A"; }));
  const std::string strLog = CAppDriver::LogText(m_app.Folder() + "\\" + c.folder);
  EXPECT_NE(strLog.find("KeyPress:41,A"), std::string::npos) << strLog;
}

INSTANTIATE_TEST_SUITE_P(
    App, RelativeLogFolder,
    testing::Values(LogFolderCase{"Default", "", "start\\log"},
                    LogFolderCase{"OfItsOwn", "LogDir=logs\\\r\n", "start\\here\\logs"}),
    [](const testing::TestParamInfo<LogFolderCase>& info) { return std::string(info.param.name); });

}  // namespace
