// taphost's server on a loopback port, spoken to through the client's own library and
// protocol code, with stand-ins that record the keys it presses, the power requests it
// passes on and its log, and a clock that the tests move on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "linkwire/Linkwire.h"
#include "remote/WireProtocol.h"
#include "taphost/HostServer.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/SocketsStarted.h"
#include "tests/taphost/HostStandIns.h"

namespace {

typedef std::vector<std::string> Lines;

struct Outcome {
  int nResult;
  std::string strPayload;
};

class HostServer : public ::testing::Test {
 protected:
  HostServer() {
    m_config.settings.strListenAddress = "127.0.0.1";
    m_config.settings.strBackend = "auto";
  }

  void TearDown() override { Stop(); }

  void Start() {
    m_pServer.reset(
        new CHostServer(m_config, m_keys, m_power, m_log, [this] { return m_clock.Now(); }));
    int nError = 0;
    ASSERT_EQ(HostOpenResult::kListening, m_pServer->Open(&nError)) << nError;
    m_bStop = false;
    m_runner = std::thread([this] { m_pServer->Run(m_bStop); });
  }

  void Stop() {
    m_bStop = true;
    if (m_runner.joinable()) m_runner.join();
    m_pServer.reset();
  }

  std::unique_ptr<CLinkwire> Connect() {
    std::unique_ptr<CLinkwire> pLink(CreateCLinkwire());
    PointAtLoopback(*pLink, m_pServer->Port());
    EXPECT_EQ(1, pLink->Connect());
    return pLink;
  }

  static Outcome Exchange(CLinkwire& link, short nCommand, const char* pszPayload) {
    char szRequest[kRequestSize];
    const int nLength = FrameRequest(nCommand, pszPayload, szRequest);
    return SendRaw(link, std::string(szRequest, static_cast<size_t>(nLength)));
  }

  // Bytes as they stand, and the reply that answers them.
  static Outcome SendRaw(CLinkwire& link, const std::string& strBytes) {
    const int nLength = static_cast<int>(strBytes.size());
    if (!SendRequest(link, strBytes.data(), nLength)) return {-1, "(not sent)"};
    int nResult = 0;
    char szPayload[kReplySize];
    char szReply[kReplySize];
    ReadReply(link, &nResult, szPayload, szReply);
    return {nResult, szPayload};
  }

  // A connection that has authenticated with the identifier.
  std::unique_ptr<CLinkwire> Authenticated(const char* pszPermitId) {
    std::unique_ptr<CLinkwire> pLink = Connect();
    EXPECT_EQ(0, Exchange(*pLink, 0, pszPermitId).nResult);
    return pLink;
  }

  HostServerConfig m_config;
  CRecordingKeys m_keys;
  CCountingPower m_power;
  CMemoryLog m_log;
  CMovableClock m_clock;
  std::unique_ptr<CHostServer> m_pServer;
  std::atomic<bool> m_bStop{false};
  std::thread m_runner;
};

TEST_F(HostServer, PressesOnlyForTheRightIdentifierAndNeverLogsIt) {
  m_config.settings.strPermitId = "Secret42";
  Start();
  // Before any authentication; then a missing and a wrong identifier, each of which
  // costs the connection.
  std::unique_ptr<CLinkwire> pLink = Connect();
  EXPECT_EQ(1, Exchange(*pLink, 4, "41,0,0").nResult);
  EXPECT_EQ(1, Exchange(*pLink, 3, "9014").nResult);
  EXPECT_EQ(1, Exchange(*pLink, 0, "").nResult);
  EXPECT_EQ(-1, Exchange(*pLink, 0, "Secret42").nResult) << "closed after a failure";
  pLink = Connect();
  EXPECT_EQ(1, Exchange(*pLink, 0, "Secret4").nResult);
  pLink = Connect();
  EXPECT_EQ(1, Exchange(*pLink, 0, "secret42").nResult);
  // The right one.
  pLink = Authenticated("Secret42");
  EXPECT_EQ(0, Exchange(*pLink, 4, "1041,0,0").nResult);
  EXPECT_EQ(Lines{"10 41"}, m_keys.Combinations());
  pLink->Disconnect();
  ASSERT_TRUE(m_log.WaitFor("切断しました", 4));
  EXPECT_EQ(2u, m_log.LinesWith("認証の前の要求を拒否しました: #1 127.0.0.1").size());
  EXPECT_EQ(3u, m_log.LinesWith("認証に失敗しました").size());
  EXPECT_EQ(1u, m_log.LinesWith("認証しました: #4 127.0.0.1").size());
  for (const std::string& strLine : m_log.Lines()) {
    EXPECT_EQ(std::string::npos, strLine.find("ecret4")) << strLine;
  }
}

TEST_F(HostServer, WithoutAnIdentifierServesAtOnceAndTakesOnlyTheEmptyOne) {
  Start();
  std::unique_ptr<CLinkwire> pLink = Connect();
  EXPECT_EQ(0, Exchange(*pLink, 4, "41,0,0").nResult);
  EXPECT_EQ(0, Exchange(*pLink, 0, "").nResult);
  EXPECT_EQ(1, Exchange(*pLink, 0, "guest").nResult);
  EXPECT_EQ(Lines{"41"}, m_keys.Combinations());
}

TEST_F(HostServer, LetsInOnlyTheAddressesOfAllowFrom) {
  const struct {
    const char* pszAllowFrom;
    bool bAdmitted;
  } cases[] = {
      {"127.0.0.2", false},
      {"10.0.0.0/8, ::1", false},
      {"192.168.1.0/24, 127.0.0.0/8", true},
      {"127.0.0.1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszAllowFrom);
    std::string strBad;
    ASSERT_TRUE(m_config.settings.allowFrom.Parse(c.pszAllowFrom, &strBad));
    const char kRefused[] = "AllowFrom にないアドレスからの接続を閉じました: 127.0.0.1";
    const size_t nRefused = m_log.LinesWith(kRefused).size();
    Start();
    std::unique_ptr<CLinkwire> pLink = Connect();
    EXPECT_EQ(c.bAdmitted ? 0 : -1, Exchange(*pLink, 4, "41,0,0").nResult);
    Stop();
    EXPECT_EQ(nRefused + (c.bAdmitted ? 0 : 1), m_log.LinesWith(kRefused).size());
  }
  EXPECT_EQ((Lines{"41", "41"}), m_keys.Combinations());
}

// An IPv4 client of a listener on "::" arrives as a mapped address and is taken as IPv4.
TEST_F(HostServer, TakesAnIPv4ClientOfAnIPv6ListenerAsIPv4) {
  m_config.settings.strListenAddress = "::";
  m_config.settings.strPermitId = "guest";
  std::string strBad;
  ASSERT_TRUE(m_config.settings.allowFrom.Parse("127.0.0.1", &strBad));
  Start();
  std::unique_ptr<CLinkwire> pLink = Authenticated("guest");
  EXPECT_EQ(0, Exchange(*pLink, 4, "41,0,0").nResult);
  EXPECT_EQ(1u, m_log.LinesWith("接続しました: #1 127.0.0.1").size());
}

TEST_F(HostServer, RefusesAnAddressForAMinuteAfterFiveFailures) {
  m_config.settings.strPermitId = "guest";
  Start();
  // Four failures, and the fifth a minute later: the first four have left the window.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(1, Exchange(*Connect(), 0, "wrong").nResult);
  m_clock.MoveOn(std::chrono::seconds(60));
  EXPECT_EQ(1, Exchange(*Connect(), 0, "wrong").nResult);
  EXPECT_EQ(0, Exchange(*Connect(), 0, "guest").nResult);
  EXPECT_TRUE(m_log.LinesWith("しばらく拒否します").empty());
  // Four more within the minute make five: the address is refused, the right identifier
  // too, on a connection opened before and on new ones.
  std::unique_ptr<CLinkwire> pEarlier = Connect();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(1, Exchange(*Connect(), 0, "wrong").nResult);
  EXPECT_EQ(
      1u, m_log.LinesWith("認証に続けて失敗したアドレスをしばらく拒否します: 127.0.0.1（60 秒間）")
              .size());
  EXPECT_EQ(1, Exchange(*pEarlier, 0, "guest").nResult);
  EXPECT_EQ(-1, Exchange(*Connect(), 0, "guest").nResult);
  EXPECT_EQ(1u, m_log.LinesWith("認証の失敗が続いたアドレスからの接続を閉じました").size());
  // A minute on, it is let in again.
  m_clock.MoveOn(std::chrono::seconds(60));
  std::unique_ptr<CLinkwire> pLink = Authenticated("guest");
  EXPECT_EQ(0, Exchange(*pLink, 4, "41,0,0").nResult);
  EXPECT_EQ(Lines{"41"}, m_keys.Combinations());
}

TEST_F(HostServer, PassesPowerRequestsOnOnlyWhenAllowed) {
  const struct {
    bool bAllowPower;
    bool bSwitches;
    const char* pszPayload;
    int nResult;
    const char* pszReply;
    std::vector<int> kinds;
    const char* pszLog;
  } cases[] = {
      {false,
       true,
       "1",
       1,
       "",
       {},
       "電源操作要求を拒否しました（AllowPower=0）: #1 127.0.0.1 シャットダウン"},
      {true, true, "2", 0, "2\n", {2}, "電源操作要求を受け付けました: #1 127.0.0.1 再起動"},
      {true, true, "1", 0, "1\n", {1}, "電源操作要求を受け付けました: #1 127.0.0.1 シャットダウン"},
      {true, false, "1", 1, "", {1}, "電源操作に失敗しました: the stand-in refuses"},
      {true, true, "3", 1, "", {}, "形式の正しくない電源操作要求を拒否しました"},
      {true, true, "", 1, "", {}, "形式の正しくない電源操作要求を拒否しました"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszLog);
    m_config.settings.bAllowPower = c.bAllowPower;
    m_power.m_bSwitches = c.bSwitches;
    Start();
    const size_t nLogged = m_log.LinesWith(c.pszLog).size();
    const Outcome outcome = Exchange(*Connect(), 8, c.pszPayload);
    EXPECT_EQ(c.nResult, outcome.nResult);
    EXPECT_EQ(c.pszReply, outcome.strPayload);
    EXPECT_EQ(c.kinds, m_power.TakeKinds());
    EXPECT_EQ(nLogged + 1, m_log.LinesWith(c.pszLog).size());
    Stop();
  }
}

// A request whose framing is lost ends the connection; one that is framed but wrong is
// refused and the connection goes on. Nothing is pressed for either.
TEST_F(HostServer, RefusesMalformedRequestsAndPressesNothing) {
  Start();
  const struct {
    std::string strBytes;
    int nResult;
    const char* pszLog;
  } cases[] = {
      {"3,x,1", 1, "形式の正しくない要求を拒否しました"},
      {"6,4,4G,0", 1, "形式の正しくないキー押下要求を拒否しました"},
      {"4,4,,0", 1, "形式の正しくないキー押下要求を拒否しました"},
      {"3,4,1", 1, "形式の正しくないキー押下要求を拒否しました"},
      // Nine keys: more than one combination holds.
      {"24,4,101112414243444546,0,0", 1, "形式の正しくないキー押下要求を拒否しました"},
      {"3,7,1", 1, "不明なコマンドの要求を拒否しました: #1 127.0.0.1 コマンド 7"},
      {"x,0,", -1, "形式の正しくない要求が届いたので接続を閉じました"},
      {"999,4,41", -1, "形式の正しくない要求が届いたので接続を閉じました"},
      {std::string(300, '1'), -1, "形式の正しくない要求が届いたので接続を閉じました"},
  };
  std::unique_ptr<CLinkwire> pLink = Connect();
  size_t nClosed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strBytes);
    const size_t nLogged = m_log.LinesWith(c.pszLog).size();
    EXPECT_EQ(c.nResult, SendRaw(*pLink, c.strBytes).nResult);
    EXPECT_EQ(nLogged + 1, m_log.LinesWith(c.pszLog).size());
    if (c.nResult == -1) {
      ASSERT_TRUE(m_log.WaitFor("切断しました", ++nClosed));
      pLink = Connect();
    }
  }
  EXPECT_EQ(0, Exchange(*pLink, 4, "41,0,0").nResult) << "the last connection still serves";
  EXPECT_EQ(Lines{"41"}, m_keys.Combinations());
}

TEST_F(HostServer, RefusesUnknownKeyCodesAndPressesNoneOfTheCombination) {
  Start();
  std::unique_ptr<CLinkwire> pLink = Connect();
  for (const char* pszPayload : {"FF,0,0", "10FF,0,0", "0041,0,0", "1041E0,0,0"}) {
    EXPECT_EQ(1, Exchange(*pLink, 4, pszPayload).nResult) << pszPayload;
  }
  EXPECT_TRUE(m_keys.Steps().empty());
  const std::string strUnknown = "不明なキーコードのキー押下要求を拒否しました: #1 127.0.0.1 ";
  EXPECT_EQ(2u, m_log.LinesWith(strUnknown + "FF").size());
  EXPECT_EQ(1u, m_log.LinesWith(strUnknown + "00").size());
  EXPECT_EQ(1u, m_log.LinesWith(strUnknown + "E0").size());
  // Lower-case hexadecimal names the same keys.
  EXPECT_EQ(0, Exchange(*pLink, 4, "10e2,0,0").nResult);
  EXPECT_EQ(Lines{"10 E2"}, m_keys.Combinations());
}

TEST_F(HostServer, RefusesWhatTheBackendRefuses) {
  m_keys.m_nRefusedCode = 0x2E;
  Start();
  std::unique_ptr<CLinkwire> pLink = Connect();
  EXPECT_EQ(1, Exchange(*pLink, 4, "11122E,0,0").nResult);
  EXPECT_EQ(0, Exchange(*pLink, 4, "1112,0,0").nResult);
  EXPECT_EQ(Lines{"11 12"}, m_keys.Combinations());
  EXPECT_EQ(1u, m_log.LinesWith("refused by the stand-in: #1 127.0.0.1").size());
  // A backend that fails to press refuses the request.
  m_keys.m_bPresses = false;
  EXPECT_EQ(1, Exchange(*pLink, 4, "41,0,0").nResult);
  EXPECT_EQ(1u, m_log.LinesWith("キーを押せませんでした: #1").size());
}

TEST_F(HostServer, AnswersTheLockStatesOfTheBackend) {
  m_keys.m_bNumLock = true;
  Start();
  std::unique_ptr<CLinkwire> pLink = Connect();
  EXPECT_EQ("10\n", Exchange(*pLink, 3, "9014").strPayload);
  m_keys.m_bCapsLock = true;
  m_keys.m_bNumLock = false;
  EXPECT_EQ("01\n", Exchange(*pLink, 3, "9014").strPayload);
  m_keys.m_bReadsLocks = false;
  EXPECT_EQ(1, Exchange(*pLink, 3, "9014").nResult);
}

TEST_F(HostServer, ServesTwoClientsAtOnce) {
  m_config.settings.strPermitId = "guest";
  Start();
  std::unique_ptr<CLinkwire> pFirst = Authenticated("guest");
  std::unique_ptr<CLinkwire> pSecond = Authenticated("guest");
  EXPECT_EQ(0, Exchange(*pSecond, 4, "42,0,0").nResult);
  EXPECT_EQ(0, Exchange(*pFirst, 4, "41,0,0").nResult);
  EXPECT_EQ(0, Exchange(*pSecond, 3, "9014").nResult);
  EXPECT_EQ(0, Exchange(*pFirst, 4, "43,0,0").nResult);
  EXPECT_EQ((Lines{"42", "41", "43"}), m_keys.Combinations());
}

// Two clients sending combinations as fast as they can: each combination goes down and
// up whole, never with another's keys among its own.
TEST_F(HostServer, NeverMixesTheKeysOfTwoClientsWithinACombination) {
  Start();
  const int kRounds = 40;
  auto send = [this](const char* pszPayload) {
    std::unique_ptr<CLinkwire> pLink = Connect();
    for (int i = 0; i < kRounds; ++i) EXPECT_EQ(0, Exchange(*pLink, 4, pszPayload).nResult);
  };
  std::thread first(send, "101141,0,0");
  std::thread second(send, "A0A242,0,0");
  first.join();
  second.join();
  const Lines steps = m_keys.Steps();
  ASSERT_EQ(static_cast<size_t>(2 * kRounds * 6), steps.size());
  const Lines kFirst = {"+10", "+11", "+41", "-41", "-11", "-10"};
  const Lines kSecond = {"+A0", "+A2", "+42", "-42", "-A2", "-A0"};
  for (size_t i = 0; i < steps.size(); i += 6) {
    const Lines combination(steps.begin() + static_cast<long>(i),
                            steps.begin() + static_cast<long>(i) + 6);
    EXPECT_TRUE(combination == kFirst || combination == kSecond) << i << ": " << steps[i];
  }
}

TEST_F(HostServer, ClosesConnectionsBeyondItsBound) {
  m_config.limits.nMaxConnections = 2;
  Start();
  std::unique_ptr<CLinkwire> pFirst = Connect();
  std::unique_ptr<CLinkwire> pSecond = Connect();
  ASSERT_EQ(0, Exchange(*pFirst, 3, "9014").nResult);
  ASSERT_EQ(0, Exchange(*pSecond, 3, "9014").nResult);
  EXPECT_EQ(-1, Exchange(*Connect(), 3, "9014").nResult);
  EXPECT_EQ(1u, m_log.LinesWith("接続数が上限に達しているので接続を閉じました: 127.0.0.1").size());
  // A place that is given up is taken again.
  pFirst->Disconnect();
  ASSERT_TRUE(m_log.WaitFor("切断しました: #1"));
  EXPECT_EQ(0, Exchange(*Connect(), 3, "9014").nResult);
}

TEST_F(HostServer, ClosesAConnectionThatSendsNoRequestForTenMinutes) {
  Start();
  std::unique_ptr<CLinkwire> pLink = Connect();
  EXPECT_EQ(0, Exchange(*pLink, 3, "9014").nResult);
  m_clock.MoveOn(std::chrono::minutes(9));
  EXPECT_EQ(0, Exchange(*pLink, 3, "9014").nResult) << "a request starts the time anew";
  m_clock.MoveOn(std::chrono::minutes(9));
  EXPECT_EQ(0, Exchange(*pLink, 3, "9014").nResult);
  m_clock.MoveOn(std::chrono::minutes(10));
  ASSERT_TRUE(m_log.WaitFor("要求のないまま時間が過ぎたので接続を閉じました: #1"));
  EXPECT_EQ(-1, Exchange(*pLink, 3, "9014").nResult);
}

TEST_F(HostServer, LogsKeyPressesAsCountsUnlessAskedForThem) {
  for (bool bLogKeys : {false, true}) {
    SCOPED_TRACE(bLogKeys);
    const size_t nEarlier = m_log.Lines().size();
    m_config.bLogKeys = bLogKeys;
    Start();
    std::unique_ptr<CLinkwire> pLink = Connect();
    EXPECT_EQ(0, Exchange(*pLink, 4, "1050,0,0").nResult);
    EXPECT_EQ(0, Exchange(*pLink, 4, "41,0,0").nResult);
    pLink->Disconnect();
    Stop();
    const Lines all = m_log.Lines();
    const Lines lines(all.begin() + static_cast<long>(nEarlier), all.end());
    Lines pressed;
    for (const std::string& strLine : lines) {
      if (strLine.rfind("キー押下: ", 0) == 0) pressed.push_back(strLine);
      // Without --log-keys no line names a key.
      if (!bLogKeys) {
        EXPECT_EQ(std::string::npos, strLine.find(" 50")) << strLine;
      }
    }
    EXPECT_EQ(
        bLogKeys ? (Lines{"キー押下: #1 127.0.0.1 10 50", "キー押下: #1 127.0.0.1 41"}) : Lines{},
        pressed);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "切断しました: #1 127.0.0.1（キー押下 2 回）"),
              lines.end());
  }
}

TEST(HostListenAddress, BeyondLoopbackOnlyWithAnIdentifier) {
  const struct {
    const char* pszAddress;
    const char* pszPermitId;
    HostOpenResult result;
  } cases[] = {
      {"127.0.0.1", "", HostOpenResult::kListening},
      {"127.9.9.9", "", HostOpenResult::kListening},
      {"::1", "", HostOpenResult::kListening},
      {"0.0.0.0", "", HostOpenResult::kNeedsPermitId},
      {"::", "", HostOpenResult::kNeedsPermitId},
      {"192.0.2.1", "", HostOpenResult::kNeedsPermitId},
      {"::ffff:192.0.2.1", "", HostOpenResult::kNeedsPermitId},
      {"0.0.0.0", "guest", HostOpenResult::kListening},
      {"localhost", "", HostOpenResult::kBadAddress},
  };
  for (const auto& c : cases) {
    HostSettings settings;
    settings.strListenAddress = c.pszAddress;
    settings.strPermitId = c.pszPermitId;
    EXPECT_EQ(c.result, CheckListenAddress(settings)) << c.pszAddress << " " << c.pszPermitId;
  }
  // The server itself does not listen there.
  HostServerConfig config;
  config.settings.strListenAddress = "0.0.0.0";
  CRecordingKeys keys;
  CCountingPower power;
  CMemoryLog log;
  CHostServer server(config, keys, power, log);
  int nError = 0;
  EXPECT_EQ(HostOpenResult::kNeedsPermitId, server.Open(&nError));
  EXPECT_EQ(0, server.Port());
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
