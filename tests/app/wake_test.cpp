// Tapdeck.exe in a process of its own: the system-menu command that wakes the selected
// profile's computer, with a UDP listener on loopback in place of that computer.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "resources/resource.h"
#include "tests/support/AppDriver.h"
#include "tests/support/UdpListener.h"

namespace {

TEST(Wake, TheMenuCommandSendsTheSelectedProfilesPacketOrSaysWhyNot) {
  CUdpListener listener;
  ASSERT_NE(listener.Port(), 0);
  CAppDriver app;
  app.WriteFile("Tapdeck.ini", "[CommProp]\r\nWriteLog=0\r\n");
  app.WriteFile("Tapline.ini",
                "[CommProp01]\r\nHostName=pc-01\r\nMacAddress=01:23:45:67:89:ab\r\n"
                "WakeAddress=127.0.0.1\r\nWakePort=" +
                    std::to_string(listener.Port()) +
                    "\r\n"
                    "[CommProp02]\r\nHostName=pc-02\r\n"
                    "[CommProp03]\r\nHostName=pc-03\r\nMacAddress=01-23-45\r\n");
  ASSERT_TRUE(app.Launch());
  const HWND hMain = app.WaitForMainWindow();
  ASSERT_NE(hMain, nullptr);
  const HWND hProfile = ::GetDlgItem(hMain, IDC_PROFILE);
  const HWND hStatus = ::GetDlgItem(hMain, IDC_STATUS);
  const auto wake = [&](int nProfile, const char* pszStatus) {
    ::SendMessageA(hProfile, CB_SETCURSEL, static_cast<WPARAM>(nProfile), 0);
    ::PostMessageA(hMain, WM_SYSCOMMAND, IDM_WAKE, 0);
    EXPECT_TRUE(CAppDriver::WaitUntil([&] { return CAppDriver::WindowText(hStatus) == pszStatus; }))
        << CAppDriver::WindowText(hStatus);
  };
  wake(2, "MACアドレスが設定されていません。");
  wake(3, "MACアドレスが不正です。");
  wake(1, "起動信号を送信しました（01-23-45-67-89-AB）");
  std::string strPacket(6, '\xFF');
  for (int i = 0; i < 16; ++i) strPacket += "\x01\x23\x45\x67\x89\xAB";
  EXPECT_EQ(listener.Receive(), strPacket) << "the first packet: none for profiles 2 and 3";
  // The add item stands for no profile: nothing is sent and the status line stays.
  ::SendMessageA(hProfile, CB_SETCURSEL, 0, 0);
  ::SendMessageA(hMain, WM_SYSCOMMAND, IDM_WAKE, 0);
  EXPECT_EQ(CAppDriver::WindowText(hStatus), "起動信号を送信しました（01-23-45-67-89-AB）");
}

}  // namespace
