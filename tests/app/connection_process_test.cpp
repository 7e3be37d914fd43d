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
  void Launch(const Lines& serverOptions) {
    m_server.reset(new CKeyServerProcess(serverOptions));
    ASSERT_NE(0, m_server->Port());
    m_app.WriteFile("Tapdeck.ini", kTapdeckIni);
    m_app.WriteFile("Tapline.ini", Tapline(m_server->Port()));
    ASSERT_TRUE(m_app.Launch());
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

}  // namespace
