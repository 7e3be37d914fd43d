// tapline on several computers at once, run in-process against reference servers on
// loopback (one accepting, one refusing, one absent, one slow, ...): one line or JSON
// object each in profile order, the exit status, the runs side by side, --profile lists
// and --host, power asked once, Ctrl+C and Wake-on-LAN.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tapline/Tapline.h"
#include "tests/support/KeyServerProcess.h"
#include "tests/support/TaplineFixture.h"
#include "tests/support/UdpListener.h"

namespace {

std::string Joined(const Lines& lines) {
  std::string strText;
  for (const std::string& strLine : lines) strText += strLine + "\n";
  return strText;
}

// Sets the environment variable, or removes it for a null value.
void SetEnvironment(const char* pszName, const char* pszValue) {
#ifdef _WIN32
  _putenv_s(pszName, pszValue != nullptr ? pszValue : "");
#else
  if (pszValue != nullptr) {
    setenv(pszName, pszValue, 1);
  } else {
    unsetenv(pszName);
  }
#endif
}

class SeveralComputers : public Tapline {
 protected:
  void TearDown() override {
    m_servers.clear();
    Tapline::TearDown();
  }

  // A server of its own for each option list, profile 1 upwards; an empty list stands for
  // a computer where nothing listens.
  void StartServers(const std::vector<Lines>& servers) {
    std::string strProfiles;
    for (const Lines& options : servers) {
      unsigned short nPort = 0;
      if (options.empty()) {
        // A port that was just free: nothing listens there now.
        nPort = CKeyServerProcess().Port();
        m_servers.emplace_back();
      } else {
        m_servers.emplace_back(new CKeyServerProcess(options));
        nPort = m_servers.back()->Port();
      }
      ASSERT_NE(nPort, 0);
      m_ports.push_back(nPort);
      strProfiles += Profile(static_cast<int>(m_servers.size()), nPort);
    }
    WriteProfiles(strProfiles);
  }

  CKeyServerProcess& Server(int nProfile) { return *m_servers[nProfile - 1]; }
  std::string Port(int nProfile) const { return std::to_string(m_ports[nProfile - 1]); }
  std::string NoConnection(int nProfile) const {
    return "接続先との通信接続に失敗しました（127.0.0.1 ポート " + Port(nProfile) + "）";
  }

  std::vector<std::unique_ptr<CKeyServerProcess>> m_servers;
  std::vector<unsigned short> m_ports;
};

// An accepting server with NumLock on, one that refuses every key, none, a slow one with
// CapsLock on, one that closes the connection in the middle of a key press's reply and
// one that answers a key press with bytes that are no reply.
const std::vector<Lines> kRow = {
    {"--numlock", "1"},
    {"--refuse-keys"},
    {},
    {"--delay-ms", "50", "--capslock", "1"},
    {"--misbehave-on", "4", "--close-mid-reply"},
    {"--misbehave-on", "4", "--garbage"},
};

TEST_F(SeveralComputers, OneLinePerProfileInProfileOrderAndTheHighestStatus) {
  StartServers(kRow);
  struct Case {
    Lines arguments;
    int status;
    Lines out;
  };
  const Case cases[] = {
      {{"--profile", "1-6", "type", "ab"},
       kExitNoConnection,
       {"接続先 1（127.0.0.1）: 送信しました（2 / 2 文字）",
        "接続先 2（127.0.0.1）: キー押下操作を拒否されました（0 / 2 文字）",
        "接続先 3（127.0.0.1）: " + NoConnection(3),
        "接続先 4（127.0.0.1）: 送信しました（2 / 2 文字）",
        "接続先 5（127.0.0.1）: 接続先との通信が切れました（0 / 2 文字）",
        "接続先 6（127.0.0.1）: キー押下操作を拒否されました（0 / 2 文字）"}},
      {{"--profile", "4,1", "--profile", "2", "state"},
       kExitDone,
       {"接続先 1（127.0.0.1）: NumLock: オン、CapsLock: オフ",
        "接続先 2（127.0.0.1）: NumLock: オフ、CapsLock: オフ",
        "接続先 4（127.0.0.1）: NumLock: オフ、CapsLock: オン"}},
      {{"--profile", "1,2,4", "keys", "Enter"},
       kExitRefused,
       {"接続先 1（127.0.0.1）: 送信しました（1 / 1 組）",
        "接続先 2（127.0.0.1）: キー押下操作を拒否されました（0 / 1 組）",
        "接続先 4（127.0.0.1）: 送信しました（1 / 1 組）"}},
      {{"--profile", "3", "--profile", "1", "state"},
       kExitNoConnection,
       {"接続先 1（127.0.0.1）: NumLock: オン、CapsLock: オフ",
        "接続先 3（127.0.0.1）: " + NoConnection(3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, Joined(c.out));
    EXPECT_EQ(result.err, "");
  }
  // Each server saw its own profile's keys and nobody else's, ...
  ASSERT_TRUE(Server(1).WaitForRecords(6 + 4 + 5 + 4));
  EXPECT_EQ(Server(1).KeyPresses(), (Lines{"KeyPress 41", "KeyPress 42", "KeyPress 0D"}));
  // Each after its own server's CapsLock: on at profile 4, so that "ab" arrives as written.
  ASSERT_TRUE(Server(4).WaitForRecords(6 + 4 + 5));
  EXPECT_EQ(Server(4).KeyPresses(), (Lines{"KeyPress 10 41", "KeyPress 10 42", "KeyPress 0D"}));
}

TEST_F(SeveralComputers, JsonLinesForScripts) {
  StartServers(kRow);
  Result result = Run({"--json", "--profile", "1-6", "type", "ab"});
  EXPECT_EQ(result.status, kExitNoConnection);
  const std::string strHost = ",\"host\":\"127.0.0.1\",\"port\":";
  EXPECT_EQ(
      result.out,
      Joined(
          {u8"{\"profile\":1" + strHost + Port(1) +
               u8",\"exit\":0,\"outcome\":\"done\",\"message\":\"送信しました\",\"sent\":2,"
               u8"\"total\":2}",
           u8"{\"profile\":2" + strHost + Port(2) +
               u8",\"exit\":1,\"outcome\":\"refused\",\"message\":\"キー押下操作を拒否されました\","
               u8"\"sent\":0,\"total\":2}",
           u8"{\"profile\":3" + strHost + Port(3) +
               u8",\"exit\":3,\"outcome\":\"unreachable\",\"message\":"
               u8"\"接続先との通信接続に失敗しました\",\"sent\":0,\"total\":2}",
           u8"{\"profile\":4" + strHost + Port(4) +
               u8",\"exit\":0,\"outcome\":\"done\",\"message\":\"送信しました\",\"sent\":2,"
               u8"\"total\":2}",
           u8"{\"profile\":5" + strHost + Port(5) +
               u8",\"exit\":3,\"outcome\":\"lost\",\"message\":\"接続先との通信が切れました\","
               u8"\"sent\":0,\"total\":2}",
           u8"{\"profile\":6" + strHost + Port(6) +
               u8",\"exit\":3,\"outcome\":\"no-reply\",\"message\":"
               u8"\"キー押下操作を拒否されました\",\"sent\":0,\"total\":2}"}));
  EXPECT_EQ(result.err, "");
  // One profile alone, in the same form.
  result = Run({"--json", "state"});
  EXPECT_EQ(result.status, kExitDone);
  EXPECT_EQ(result.out, "{\"profile\":1" + strHost + Port(1) +
                            ",\"exit\":0,\"outcome\":\"done\",\"message\":\"\",\"numlock\":true,"
                            "\"capslock\":false}\n");
}

TEST_F(SeveralComputers, RunSideBySideSoThatTheSlowestSetsTheTime) {
  // Profile 1's server holds its replies until profile 2's server has read a request. Run
  // one after the other, profile 1 would give up waiting before profile 2 began.
  const std::filesystem::path release = m_folder / "release";
  StartServers({{"--hold-until", release.string()}, {"--numlock", "1"}});
  Result result;
  std::thread run([&] { result = Run({"--profile", "1,2", "state"}); });
  EXPECT_TRUE(Server(2).WaitForRecords(3));
  std::ofstream(release) << "";
  run.join();
  EXPECT_EQ(result.status, kExitDone) << result.out;
  EXPECT_EQ(result.out, Joined({"接続先 1（127.0.0.1）: NumLock: オフ、CapsLock: オフ",
                                "接続先 2（127.0.0.1）: NumLock: オン、CapsLock: オフ"}));
}

TEST_F(SeveralComputers, ProfileAllRangesAndBadLists) {
  m_servers.emplace_back(new CKeyServerProcess());
  ASSERT_NE(Server(1).Port(), 0);
  const unsigned short nPort = Server(1).Port();
  // No profile 3.
  WriteProfiles(Profile(1, nPort) + Profile(2, nPort) + Profile(4, nPort));
  const Lines bad[] = {{"1,"},
                       {",1"},
                       {"3-1"},
                       {"0-2"},
                       {"1-21"},
                       {"1--2"},
                       {"all,1"},
                       {"1 2"},
                       {""},
                       {"x"},
                       {"1-2-3"},
                       {"-2"},
                       {"1,,2"},
                       // Profile 3 is not in the file: nothing goes to 1 and 2 either.
                       {"1-3"},
                       {"3,1"}};
  for (const Lines& list : bad) {
    SCOPED_TRACE(list[0]);
    const Result result = Run({"--profile", list[0], "state"});
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("tapline: ", 0), 0u) << result.err;
  }
  EXPECT_EQ(Run({"--profile", "3,1", "state"}).err,
            "tapline: Tapline.ini に接続先 3 がありません（セクション CommProp03）\n");
  EXPECT_TRUE(Server(1).Records().empty());

  const std::string strAll = Joined({"接続先 1（127.0.0.1）: NumLock: オフ、CapsLock: オフ",
                                     "接続先 2（127.0.0.1）: NumLock: オフ、CapsLock: オフ",
                                     "接続先 4（127.0.0.1）: NumLock: オフ、CapsLock: オフ"});
  for (const char* pszList : {"all", "4,1-2,1"}) {
    const Result result = Run({"--profile", pszList, "state"});
    EXPECT_EQ(result.status, kExitDone) << pszList;
    EXPECT_EQ(result.out, strAll) << pszList;
  }
  // A list that names one profile still reports it as a line.
  const Result result = Run({"--profile", "2-2", "state"});
  EXPECT_EQ(result.out, "接続先 2（127.0.0.1）: NumLock: オフ、CapsLock: オフ\n");
}

TEST_F(SeveralComputers, HostsTakeTheIdentifierFromTheEnvironmentOrAFileNeverTheCommandLine) {
  const char kId[] = "Secret7";
  StartServers({{"--permit-id", kId, "--numlock", "1"}});
  WriteProfiles(Profile(1, m_ports[0], kId));
  const std::string strHost = "127.0.0.1:" + Port(1);
  const std::filesystem::path idFile = m_folder / "id.txt";
  std::ofstream(idFile, std::ios::binary) << kId << "\r\nnot this line\r\n";
  std::vector<Result> results;

  SetEnvironment("TAPLINE_PERMIT_ID", kId);
  results.push_back(Run({"--host", strHost, "state"}));
  EXPECT_EQ(results.back().status, kExitDone) << results.back().err;
  EXPECT_EQ(results.back().out, "NumLock: オン\nCapsLock: オフ\n");
  // Profiles first, then the hosts in the order named.
  results.push_back(Run({"--host", strHost, "--profile", "1", "state"}));
  EXPECT_EQ(results.back().status, kExitDone) << results.back().err;
  EXPECT_EQ(results.back().out, Joined({"接続先 1（127.0.0.1）: NumLock: オン、CapsLock: オフ",
                                        strHost + ": NumLock: オン、CapsLock: オフ"}));
  SetEnvironment("TAPLINE_PERMIT_ID", nullptr);

  results.push_back(
      Run({"--json", "--permit-id-file", idFile.string(), "--host", strHost, "state"}));
  EXPECT_EQ(results.back().status, kExitDone) << results.back().err;
  EXPECT_EQ(results.back().out,
            "{\"profile\":null,\"host\":\"127.0.0.1\",\"port\":" + Port(1) +
                ",\"exit\":0,\"outcome\":\"done\",\"message\":\"\",\"numlock\":true,"
                "\"capslock\":false}\n");
  // Without the identifier the server refuses the computer.
  results.push_back(Run({"--host", strHost, "state"}));
  EXPECT_EQ(results.back().status, kExitRefused);
  EXPECT_EQ(results.back().err, "tapline: 操作許可の認証に失敗しました（" + strHost + "）\n");
  ASSERT_TRUE(Server(1).WaitForRecords(4 * 4 + 3));

  const Lines usage[] = {
      {"--permit-id", kId, "--host", strHost, "state"},
      {"--permit-id-file", (m_folder / "none.txt").string(), "--host", strHost, "state"},
      {"--permit-id-file", idFile.string(), "state"},
      {"--host", "", "state"},
      {"--host", "pc:", "state"},
      {"--host", "pc:0", "state"},
      {"--host", "pc:65536", "state"},
      {"--host", "[::1]x", "state"},
  };
  for (const Lines& arguments : usage) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    results.push_back(Run(arguments));
    EXPECT_EQ(results.back().status, kExitUsage);
    EXPECT_EQ(results.back().out, "");
  }
  EXPECT_EQ(Server(1).Records().size(), 4u * 4 + 3) << "nothing sent for a usage error";
  for (const Result& result : results) {
    EXPECT_EQ(result.out.find(kId), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find(kId), std::string::npos) << result.err;
  }
}

TEST_F(SeveralComputers, PowerOnSeveralProfilesListsThemAndAsksOnce) {
  StartServers({{"--numlock", "0"}, {"--numlock", "0"}});
  const Lines arguments = {"--profile", "1-2", "power", "restart"};
  // Without a terminal, only with --yes; answered no, nothing is sent.
  EXPECT_EQ(Run(arguments, "y\n").status, kExitUsage);
  Result result = Run(arguments, "n\ny\n", true);
  EXPECT_EQ(result.status, kExitRefused);
  EXPECT_TRUE(Server(1).Records().empty());
  EXPECT_TRUE(Server(2).Records().empty());

  result = Run(arguments, "y\n", true);
  EXPECT_EQ(result.status, kExitDone) << result.err;
  EXPECT_EQ(result.err,
            "再起動する接続先:\n  接続先 1（127.0.0.1）\n  接続先 2（127.0.0.1）\n"
            "この 2 台を再起動しますか？ [y/N] ");
  EXPECT_EQ(result.out,
            Joined({"接続先 1（127.0.0.1）: 接続先に再起動を要求しました（127.0.0.1）",
                    "接続先 2（127.0.0.1）: 接続先に再起動を要求しました（127.0.0.1）"}));
  for (int nProfile : {1, 2}) {
    ASSERT_TRUE(Server(nProfile).WaitForRecords(4));
    EXPECT_EQ(Server(nProfile).Records(), (Lines{"Connected", "Auth ok", "Power 2", "Closed"}));
  }
}

TEST_F(SeveralComputers, CtrlCStopsEveryProfileAfterItsKeyInFlightAndReportsEach) {
  StartServers({{"--delay-ms", "50"}, {"--delay-ms", "50"}});
  const std::string strText(200, 'a');
  CInterruption interruption;
  EXPECT_TRUE(interruption.Interrupt()) << "before anything is sent, the program ends at once";
  CInterruption sending;
  Result result;
  std::thread run([&] {
    result = RunBare(
        {"tapline", "--settings", m_folder.string(), "--json", "--profile", "1,2", "type", strText},
        "", false, &sending);
  });
  // Some keys have arrived at both.
  EXPECT_TRUE(Server(1).WaitForRecords(3 + 2));
  EXPECT_TRUE(Server(2).WaitForRecords(3 + 2));
  EXPECT_FALSE(sending.Interrupt());
  run.join();
  EXPECT_EQ(result.status, kExitInterrupted);
  std::vector<std::string> lines;
  for (size_t nStart = 0; nStart < result.out.size();) {
    const size_t nEnd = result.out.find('\n', nStart);
    lines.push_back(result.out.substr(nStart, nEnd - nStart));
    nStart = nEnd + 1;
  }
  ASSERT_EQ(lines.size(), 2u) << result.out;
  for (int nProfile : {1, 2}) {
    // What each reports is what its server received.
    const std::string& strLine = lines[nProfile - 1];
    const size_t nSentAt = strLine.find("\"sent\":");
    ASSERT_NE(nSentAt, std::string::npos) << strLine;
    const size_t nSent = std::strtoul(strLine.c_str() + nSentAt + 7, nullptr, 10);
    EXPECT_LT(nSent, strText.size());
    EXPECT_EQ(strLine,
              "{\"profile\":" + std::to_string(nProfile) +
                  ",\"host\":\"127.0.0.1\",\"port\":" + Port(nProfile) +
                  u8",\"exit\":130,\"outcome\":\"cancelled\",\"message\":\"送信を中止しました\","
                  u8"\"sent\":" +
                  std::to_string(nSent) + ",\"total\":200}");
    ASSERT_TRUE(Server(nProfile).WaitForRecords(3 + nSent + 1));
    EXPECT_EQ(Server(nProfile).KeyPresses().size(), nSent);
    EXPECT_EQ(Server(nProfile).Records().back(), "Closed");
  }
}

TEST_F(SeveralComputers, WakeSendsTheMagicPacketToEachListedProfileOnly) {
  CUdpListener listener;
  ASSERT_NE(listener.Port(), 0);
  const std::string strWake =
      "WakeAddress=127.0.0.1\r\nWakePort=" + std::to_string(listener.Port()) + "\r\n";
  WriteProfiles(
      "[CommProp01]\r\nHostName=pc-01\r\nMacAddress=01-01-01-01-01-01\r\n" + strWake +
      "[CommProp02]\r\nHostName=pc-02\r\nMacAddress=02:02:02:02:02:0a\r\n" + strWake +
      "[CommProp03]\r\nHostName=pc-03\r\n" + strWake +
      "[CommProp04]\r\nHostName=pc-04\r\nMacAddress=04-04-04-04-04\r\n" + strWake +
      "[CommProp05]\r\nHostName=pc-05\r\nMacAddress=05-05-05-05-05-05\r\nWakeAddress=pc-05\r\n");
  struct Case {
    Lines arguments;
    const char* err;
  };
  const Case refused[] = {
      {{"--profile", "1,3", "wake"},
       "tapline: 接続先 3（pc-03）: MACアドレスが設定されていません。何も送信していません\n"},
      {{"--profile", "4,1", "wake"},
       "tapline: 接続先 4（pc-04）: MACアドレスが不正です。何も送信していません\n"},
      {{"--profile", "1,5", "wake"},
       "tapline: 接続先 5（pc-05）: 起動信号の送信先が不正です。何も送信していません\n"},
      {{"--profile", "1", "--host", "pc-09", "wake"},
       "tapline: pc-09:50020: MACアドレスが設定されていません。何も送信していません\n"},
  };
  for (const Case& c : refused) {
    const Result result = Run(c.arguments);
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.err, c.err);
  }
  Result result = Run({"--profile", "2", "wake"});
  EXPECT_EQ(result.status, kExitDone);
  EXPECT_EQ(result.out, "起動信号を送信しました（02-02-02-02-02-0A）\n");
  result = Run({"--json", "--profile", "1-2", "wake"});
  EXPECT_EQ(result.status, kExitDone);
  EXPECT_EQ(result.out, Joined({u8"{\"profile\":1,\"host\":\"pc-01\",\"port\":50020,\"exit\":0,"
                                u8"\"outcome\":\"done\",\"message\":\"起動信号を送信しました\","
                                u8"\"mac\":\"01-01-01-01-01-01\"}",
                                u8"{\"profile\":2,\"host\":\"pc-02\",\"port\":50020,\"exit\":0,"
                                u8"\"outcome\":\"done\",\"message\":\"起動信号を送信しました\","
                                u8"\"mac\":\"02-02-02-02-02-0A\"}"}));
  // The first packet came from the run of profile 2 alone: none of the refused runs sent
  // profile 1's.
  std::vector<std::string> packets;
  for (int i = 0; i < 3; ++i) packets.push_back(listener.Receive());
  const auto packet = [](unsigned char byte) {
    std::string strPacket(6, '\xFF');
    for (int i = 0; i < 16; ++i) {
      strPacket.append(5, static_cast<char>(byte));
      strPacket += static_cast<char>(byte == 2 ? 0x0A : byte);
    }
    return strPacket;
  };
  EXPECT_EQ(packets[0], packet(2));
  EXPECT_EQ(std::multiset<std::string>(packets.begin() + 1, packets.end()),
            (std::multiset<std::string>{packet(1), packet(2)}));
}

TEST_F(SeveralComputers, JsonIsValidUtf8WhateverTheHostNamesHold) {
  CUdpListener listener;
  ASSERT_NE(listener.Port(), 0);
  const std::string strWake = "MacAddress=01-01-01-01-01-01\r\nWakeAddress=127.0.0.1\r\nWakePort=" +
                              std::to_string(listener.Port()) + "\r\n";
  // A quote, a backslash, control bytes, and "日本" in Shift-JIS (which is no UTF-8).
  WriteProfiles("[CommProp01]\r\nHostName=a\"b\\c\x01\x7F\r\n" + strWake +
                "[CommProp02]\r\nHostName=\x93\xFA\x96\x7B\r\n" + strWake);
  const Result result = Run({"--json", "--profile", "1-2", "wake"});
  EXPECT_EQ(result.status, kExitDone);
#ifdef _WIN32
  const std::string strSecond = u8"日本";
#else
  const std::string strSecond = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD{";
#endif
  const std::string strRest =
      u8",\"port\":50020,\"exit\":0,\"outcome\":\"done\",\"message\":\"起動信号を送信しました\","
      u8"\"mac\":\"01-01-01-01-01-01\"}";
  EXPECT_EQ(result.out, Joined({"{\"profile\":1,\"host\":\"a\\\"b\\\\c\\u0001\\u007F\"" + strRest,
                                "{\"profile\":2,\"host\":\"" + strSecond + "\"" + strRest}));
}

}  // namespace
