// The taphost program itself (taphost.exe under Wine): its command line, the settings it
// refuses to start with and how it says so, and, on Windows, a run spoken to through the
// client's library. Natively a run needs a display; the typing test makes one.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "linkwire/Linkwire.h"
#include "remote/WireProtocol.h"
#include "tests/support/LogTestFolder.h"
#include "tests/support/LoopbackLink.h"
#include "tests/taphost/TaphostRun.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

typedef std::vector<std::string> Lines;

class TaphostProcess : public LogTestFolder {
 protected:
  // Runs taphost to its end with Taphost.ini holding these bytes (none: no file).
  int Run(const Lines& arguments, const char* pszSettings, const Lines& unset = {}) {
    if (pszSettings != nullptr) {
      std::ofstream(m_folder / "Taphost.ini", std::ios::binary) << pszSettings;
    }
    Lines all = {"--settings", m_folder.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    CChildProcess taphost(OwnFolder() + kTaphostProgram, all, m_folder.string(), "", unset);
    const int nStatus = taphost.Wait();
    m_strOut = taphost.Out();
    m_strErr = taphost.Err();
    return nStatus;
  }

  std::string m_strOut;
  std::string m_strErr;
};

TEST_F(TaphostProcess, RefusesToListenBeyondLoopbackWithoutAnIdentifier) {
  const struct {
    Lines arguments;
    const char* pszSettings;
    const char* pszAddress;
  } cases[] = {
      {{}, "[Server]\r\nListenAddress=0.0.0.0\r\n", "0.0.0.0"},
      {{"--listen", "::"}, "[Server]\r\n", "::"},
      {{"--listen", "192.0.2.1"}, "[Server]\r\nPermitId=\r\n", "192.0.2.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszAddress);
    EXPECT_EQ(2, Run(c.arguments, c.pszSettings));
    EXPECT_EQ("taphost: " + std::string(c.pszAddress) +
                  " はループバックのアドレスではありません。ほかのコンピューターから接続を受ける"
                  "には、Taphost.ini の PermitId に識別子を設定してください\n",
              m_strErr);
  }
}

TEST_F(TaphostProcess, NamesTheValueItCannotTakeAndNeverTheIdentifier) {
  const struct {
    Lines arguments;
    const char* pszSettings;
    const char* pszMessage;
  } cases[] = {
      {{},
       "[Server]\r\nPortNumber=70000\r\n",
       "の PortNumber の値が正しくありません（70000）: 0 から 65535 の番号にしてください\n"},
      {{},
       "[Server]\r\nPermitId=my secret\r\n",
       "の PermitId の値が正しくありません: 英字と数字だけで 20 文字までにしてください\n"},
      {{},
       "[Server]\r\nAllowFrom=192.168.1.0/40\r\n",
       "の AllowFrom の値が正しくありません（192.168.1.0/40）: "},
      {{}, "[Server]\r\nAllowPower=yes\r\n", "の AllowPower の値が正しくありません（yes）"},
      {{},
       "[Server]\nListenAddress=0.0.0.0\nPermitId=abc\n",
       " の行末が CR LF ではありません。行末を CR LF にしてください\n"},
      {{}, nullptr, "taphost: 設定ファイルの読み込みに失敗しました: "},
      {{"--port", "x"},
       "[Server]\r\n",
       "taphost: --port の値が正しくありません（x）: 0 から 65535 の番号にしてください\n"
       "使い方は \"taphost --help\" で表示されます\n"},
      {{"--backend", "sendkeys"}, "[Server]\r\n", "taphost: --backend の値が正しくありません"},
      {{"--verbose"}, "[Server]\r\n", "taphost: 不明なオプションです: --verbose\n"},
      {{"--log"}, "[Server]\r\n", "taphost: --log には値が必要です\n"},
      {{"--log", "no-such-folder/taphost.log"},
       "[Server]\r\n",
       "taphost: ログファイルに書き込めません: no-such-folder/taphost.log\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszMessage);
    std::filesystem::remove(m_folder / "Taphost.ini");
    EXPECT_EQ(2, Run(c.arguments, c.pszSettings));
    EXPECT_NE(std::string::npos, m_strErr.find(c.pszMessage)) << m_strErr;
    EXPECT_EQ(std::string::npos, m_strErr.find("secret")) << m_strErr;
  }
}

TEST_F(TaphostProcess, ShowsItsUsage) {
  EXPECT_EQ(0, Run({"--help"}, nullptr));
  EXPECT_EQ(0u, m_strOut.find("使い方: taphost [--settings DIR]")) << m_strOut;
  EXPECT_NE(std::string::npos, m_strOut.find("--log-keys")) << m_strOut;
  EXPECT_EQ("", m_strErr);
}

#ifdef _WIN32
TEST_F(TaphostProcess, ServesAndLogsWhatHappened) {
  CTaphostRun taphost(m_folder.string(), "PermitId=Guest1\r\nAllowPower=0\r\n");
  ASSERT_NE(0, taphost.Port()) << taphost.Process().Err();
  std::unique_ptr<CLinkwire> pLink(CreateCLinkwire());
  PointAtLoopback(*pLink, taphost.Port());
  ASSERT_EQ(1, pLink->Connect());
  auto exchange = [&pLink](short nCommand, const char* pszPayload) {
    char szRequest[kRequestSize];
    const int nLength = FrameRequest(nCommand, pszPayload, szRequest);
    EXPECT_TRUE(SendRequest(*pLink, szRequest, nLength));
    int nResult = 0;
    char szPayload[kReplySize];
    char szReply[kReplySize];
    ReadReply(*pLink, &nResult, szPayload, szReply);
    return nResult;
  };
  EXPECT_EQ(1, exchange(3, "9014"));
  EXPECT_EQ(0, exchange(0, "Guest1"));
  EXPECT_EQ(0, exchange(3, "9014"));
  EXPECT_EQ(1, exchange(8, "2"));
  EXPECT_EQ(1, exchange(4, "11122E,0,0")) << "SendInput cannot make Ctrl+Alt+Del";
  pLink->Disconnect();
  taphost.Process().Interrupt();
  const std::string strLog = taphost.Log();
  for (const char* pszLine :
       {"待ち受けを始めました: 127.0.0.1 ポート ",
        "（キー入力: sendinput、識別子: あり、電源操作: 拒否）", "接続しました: #1 127.0.0.1",
        "認証の前の要求を拒否しました: #1", "認証しました: #1",
        "電源操作要求を拒否しました（AllowPower=0）: #1 127.0.0.1 再起動",
        "Ctrl+Alt+Del は SendInput では押せないので拒否しました: #1"}) {
    EXPECT_NE(std::string::npos, strLog.find(pszLine)) << pszLine << "\n" << strLog;
  }
  EXPECT_EQ(std::string::npos, strLog.find("Guest1")) << strLog;
}
#else
// Without a display and without a writable /dev/uinput there is no way to press keys.
TEST_F(TaphostProcess, SaysWhenItHasNoWayToPressKeys) {
  if (access("/dev/uinput", W_OK) == 0) {
    GTEST_SKIP() << "/dev/uinput is writable here: taphost would make a keyboard device";
  }
  EXPECT_EQ(1, Run({}, "[Server]\r\n", {"DISPLAY"}));
  EXPECT_EQ(
      "taphost: キーを押す方法がありません: DISPLAY がなく（X11 のセッションではない）、"
      "/dev/uinput にも書き込めません\n",
      m_strErr);
  EXPECT_EQ(1, Run({"--backend", "uinput"}, "[Server]\r\n"));
  EXPECT_EQ(0u, m_strErr.find("taphost: /dev/uinput を開けません: ")) << m_strErr;
  EXPECT_EQ(1, Run({"--backend", "xtest"}, "[Server]\r\n", {"DISPLAY"}));
  EXPECT_EQ("taphost: X ディスプレイを開けません（DISPLAY を確かめてください）\n", m_strErr);
}
#endif

}  // namespace
