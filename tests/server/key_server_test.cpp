// The reference server, spoken to through the client's own library and protocol code.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "linkwire/Linkwire.h"
#include "linkwire/SocketLayer.h"
#include "remote/WireProtocol.h"
#include "tests/support/KeyServerProcess.h"

namespace {

typedef std::vector<std::string> Lines;

struct Outcome {
  int nResult;
  std::string strPayload;
};

class KeyServer : public ::testing::Test {
 protected:
  // Starts a server with these options and connects to it.
  void Start(const Lines& options) {
    m_server.reset(new CKeyServerProcess(options));
    ASSERT_NE(0, m_server->Port());
    m_link.reset(CreateCLinkwire());
    const int nZero = 0;
    const int nWait = 5;
    const unsigned short nPort = m_server->Port();
    m_link->SetIpVersion(nZero);
    m_link->SetHostName("127.0.0.1");
    m_link->SetPortNumber(nPort);
    m_link->SetConnWaitTime(nWait);
    ASSERT_EQ(1, m_link->Connect());
  }

  // One exchange; with nGiveUpMs the connection is closed under the reader after that
  // long, as the client's receive deadline does.
  Outcome Exchange(short nCommand, const char* pszPayload, int nGiveUpMs = 0) {
    char szRequest[kRequestSize];
    const int nLength = FrameRequest(nCommand, pszPayload, szRequest);
    EXPECT_GT(nLength, 0);
    if (!SendRequest(*m_link, szRequest, nLength)) return {-1, "(not sent)"};
    std::thread closer;
    if (nGiveUpMs > 0) {
      closer = std::thread([this, nGiveUpMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(nGiveUpMs));
        m_link->Disconnect();
      });
    }
    int nResult = 0;
    char szPayload[kReplySize];
    char szReply[kReplySize];
    ReadReply(*m_link, &nResult, szPayload, szReply);
    if (closer.joinable()) closer.join();
    return {nResult, szPayload};
  }

  std::unique_ptr<CKeyServerProcess> m_server;
  std::unique_ptr<CLinkwire> m_link;
};

TEST_F(KeyServer, AnswersEachCommandAndRecordsIt) {
  Start({"--permit-id", "guest", "--numlock", "1", "--capslock", "0"});
  const struct {
    short nCommand;
    const char* pszPayload;
    int nResult;
    const char* pszReplyPayload;
  } cases[] = {
      {0, "", 1, ""},         {0, "guest", 0, ""},  {3, "9014", 0, "10\n"}, {3, "1490", 0, "01\n"},
      {4, "1041,0,0", 0, ""}, {4, "4G,0,0", 1, ""}, {8, "1", 0, "1\n"},     {8, "2", 0, "2\n"},
      {8, "3", 1, ""},        {7, "", 1, ""},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Exchange(c.nCommand, c.pszPayload);
    EXPECT_EQ(c.nResult, outcome.nResult) << c.nCommand << " " << c.pszPayload;
    EXPECT_EQ(c.pszReplyPayload, outcome.strPayload) << c.nCommand << " " << c.pszPayload;
  }
  EXPECT_EQ((Lines{"Connected", "Auth refused", "Auth ok", "KeyState 9014", "KeyState 1490",
                   "KeyPress 10 41", "KeyPress bad 4G,0,0", "Power 1", "Power 2", "Power 3",
                   "Unknown 7"}),
            m_server->Records());
  EXPECT_EQ((Lines{"2,0,", "7,0,guest", "6,3,9014", "6,3,1490", "10,4,1041,0,0", "8,4,4G,0,0",
                   "3,8,1", "3,8,2", "3,8,3", "1,7"}),
            m_server->Requests());
  m_link->Disconnect();
  ASSERT_TRUE(m_server->WaitForRecords(12));
  EXPECT_EQ("Closed", m_server->Records().back());
}

TEST_F(KeyServer, RecordsEachRequestWholeOnceItIsCompleteInReadableText) {
  Start({});
  auto send = [&](const char* pszBytes) {
    const int nLength = static_cast<int>(std::strlen(pszBytes));
    ASSERT_EQ(nLength, m_link->Send(pszBytes, nLength));
  };
  // A request in two pieces, then one with a control byte and a backslash.
  send("6,3,");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  send("9014");
  send("4,7,\x01\\");
  ASSERT_TRUE(m_server->WaitForRequests(2));
  EXPECT_EQ((Lines{"6,3,9014", "4,7,\\x01\\x5C"}), m_server->Requests());
}

TEST_F(KeyServer, AcceptsTheEmptyIdentifierByDefaultAndCanRefuseKeys) {
  Start({"--refuse-keys"});
  EXPECT_EQ(0, Exchange(0, "").nResult);
  EXPECT_EQ(1, Exchange(4, "41,0,0").nResult);
  EXPECT_EQ(0, Exchange(3, "9014").nResult);
  EXPECT_EQ((Lines{"Connected", "Auth ok", "KeyPress 41", "KeyState 9014"}), m_server->Records());
}

// With --toggle-locks an accepted lock key switches its lock, as on a real computer, and
// the state outlives the connection; a refused press switches nothing.
TEST_F(KeyServer, CanSwitchItsLocksWhenTheirKeysArePressed) {
  const struct {
    const char* pszRefuse;
    const char* pszAfter;
  } cases[] = {{nullptr, "01\n"}, {"--refuse-keys", "10\n"}};
  for (const auto& c : cases) {
    Lines options = {"--toggle-locks", "--numlock", "1"};
    if (c.pszRefuse != nullptr) options.push_back(c.pszRefuse);
    SCOPED_TRACE(options.back());
    Start(options);
    EXPECT_EQ(0, Exchange(0, "").nResult);
    EXPECT_EQ("10\n", Exchange(3, "9014").strPayload);
    Exchange(4, "90,0,0");
    Exchange(4, "1014,0,0");
    Exchange(4, "41,0,0");
    m_link->Disconnect();
    ASSERT_EQ(1, m_link->Connect());
    EXPECT_EQ(0, Exchange(0, "").nResult);
    EXPECT_EQ(c.pszAfter, Exchange(3, "9014").strPayload);
  }
}

TEST_F(KeyServer, RefusesKeysFromTheNthKeyPressOfItsRunOn) {
  Start({"--refuse-keys-from", "3"});
  EXPECT_EQ(0, Exchange(0, "").nResult);
  EXPECT_EQ(0, Exchange(4, "41,0,0").nResult);
  // A new connection goes on counting.
  m_link->Disconnect();
  ASSERT_EQ(1, m_link->Connect());
  EXPECT_EQ(0, Exchange(0, "").nResult);
  EXPECT_EQ(0, Exchange(4, "42,0,0").nResult);
  EXPECT_EQ(0, Exchange(3, "9014").nResult) << "only key presses are refused";
  EXPECT_EQ(1, Exchange(4, "43,0,0").nResult);
  EXPECT_EQ(1, Exchange(4, "44,0,0").nResult);
  EXPECT_EQ((Lines{"Connected", "Auth ok", "KeyPress 41", "Closed", "Connected", "Auth ok",
                   "KeyPress 42", "KeyState 9014", "KeyPress 43", "KeyPress 44"}),
            m_server->Records());
}

TEST_F(KeyServer, MisbehavesOnRequest) {
  const struct {
    const char* pszOption;
    const char* pszValue;
    int nResult;
    int nGiveUpMs;
  } cases[] = {
      {"--split", nullptr, 0, 0},
      {"--delay-ms", "300", 0, 0},
      {"--close-mid-reply", nullptr, -1, 0},
      {"--bad-length", nullptr, -1, 1500},
      {"--silent", nullptr, -1, 1500},
      // The reader stops when its buffer is full.
      {"--huge-reply", nullptr, -1, 0},
      {"--garbage", nullptr, -1, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszOption);
    Lines options = {"--misbehave-on", "3", c.pszOption};
    if (c.pszValue != nullptr) options.push_back(c.pszValue);
    Start(options);
    // Authentication is answered normally; only the key-state request misbehaves.
    EXPECT_EQ(0, Exchange(0, "").nResult);
    const Outcome outcome = Exchange(3, "9014", c.nGiveUpMs);
    EXPECT_EQ(c.nResult, outcome.nResult);
    // A reply that arrives in pieces is complete before its final line feed.
    if (c.nResult == 0) {
      EXPECT_EQ("00", outcome.strPayload.substr(0, 2));
    }
  }
}

TEST_F(KeyServer, HoldsItsRepliesUntilAFileExists) {
  const std::string strFile = ::testing::TempDir() + "key_server_hold";
  std::remove(strFile.c_str());
  Start({"--misbehave-on", "3", "--hold-until", strFile});
  EXPECT_EQ(0, Exchange(0, "").nResult);
  std::thread release([&] {
    // The request has been read; its reply must still be held.
    EXPECT_TRUE(m_server->WaitForRecords(3));
    const SOCKET hSocket = m_link->GetSocket();
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(hSocket, &readable);
    timeval now = {0, 0};
    EXPECT_EQ(0, select(SelectWidth(hSocket), &readable, nullptr, nullptr, &now));
    std::fclose(std::fopen(strFile.c_str(), "w"));
  });
  EXPECT_EQ(0, Exchange(3, "9014").nResult);
  release.join();
  std::remove(strFile.c_str());
}

// What the misbehaving replies hold, byte for byte, read without the protocol's reader.
TEST_F(KeyServer, SendsAHugeReplyOrGarbageInsteadOfTheReply) {
  std::string strGarbage;
  for (int nByte = 0xFF; nByte > 0; --nByte) strGarbage += static_cast<char>(nByte);
  const struct {
    const char* pszOption;
    size_t nSize;
  } cases[] = {{"--huge-reply", 1u << 20}, {"--garbage", strGarbage.size()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszOption);
    Start({"--misbehave-on", "3", c.pszOption});
    EXPECT_EQ(0, Exchange(0, "").nResult);
    ASSERT_EQ(8, m_link->Send("6,3,9014", 8));
    std::string strReceived;
    std::vector<char> buffer(64 * 1024);
    while (strReceived.size() < c.nSize) {
      const int nCount = m_link->Receive(buffer.data(), static_cast<int>(buffer.size()));
      ASSERT_GT(nCount, 0);
      strReceived.append(buffer.data(), static_cast<size_t>(nCount));
    }
    ASSERT_EQ(c.nSize, strReceived.size());
    if (c.nSize == strGarbage.size()) {
      EXPECT_EQ(strGarbage, strReceived);
    } else {
      // A well-formed reply, but far longer than a client's buffer, with no line end.
      EXPECT_EQ("1048568,0,xxx", strReceived.substr(0, 13));
      EXPECT_EQ(std::string::npos, strReceived.find('\n'));
      EXPECT_EQ(std::string::npos, strReceived.find_first_not_of('x', 10));
    }
    EXPECT_EQ((Lines{"Connected", "Auth ok", "KeyState 9014"}), m_server->Records());
  }
}

// A server that never reads accepts every connection and answers nothing: what a client
// sends stays unread, so a sender that does not wait soon finds the connection full.
TEST_F(KeyServer, NeverReadsWhenToldTo) {
  Start({"--never-read"});
  EXPECT_EQ(-1, Exchange(0, "", 1000).nResult);
  ASSERT_EQ(1, m_link->Connect());
  ASSERT_NE(SOCKET_ERROR, SocketSetNonBlocking(m_link->GetSocket(), true));
  const std::string strBulk(1 << 20, '9');
  const long long nEnough = 256ll << 20;  // far beyond what the buffers between them hold
  long long nTotal = 0;
  int nSent;
  while (nTotal < nEnough &&
         (nSent = static_cast<int>(send(m_link->GetSocket(), strBulk.data(),
                                        static_cast<int>(strBulk.size()), kSendFlags))) > 0) {
    nTotal += nSent;
  }
  EXPECT_LT(nTotal, nEnough);
  ASSERT_TRUE(m_server->WaitForRecords(2));
  EXPECT_EQ((Lines{"Connected, never read", "Connected, never read"}), m_server->Records());
}

TEST_F(KeyServer, ClosesAtOnceWhenToldTo) {
  Start({"--close-at-once"});
  EXPECT_EQ(-1, Exchange(0, "").nResult);
  ASSERT_TRUE(m_server->WaitForRecords(1));
  EXPECT_EQ((Lines{"Closed at once"}), m_server->Records());
}

TEST_F(KeyServer, EndsAConnectionWithAMalformedRequestAndStopsByItself) {
  Start({"--max-seconds", "2"});
  EXPECT_EQ(4, m_link->Send("x,0,", 4));
  char achBuffer[16];
  EXPECT_EQ(0, m_link->Receive(achBuffer, sizeof(achBuffer)));
  EXPECT_EQ((Lines{"Connected", "Bad request", "Closed"}), m_server->Records());
  // Bounded by the helper's own patience, not by the time limit under test.
  for (int i = 0; i < 1500 && !m_server->HasEnded(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(m_server->HasEnded());
}

TEST(KeyServerOptions, RefusesAnAddressOtherThanLoopbackAndBadOptions) {
  for (const Lines& options :
       {Lines{"--host", "0.0.0.0"}, Lines{"--host", "localhost"}, Lines{"--numlock", "2"},
        Lines{"--refuse-keys-from", "0"}, Lines{"--no-such-option"}}) {
    CKeyServerProcess server(options);
    EXPECT_EQ(0, server.Port()) << options[0] << " " << options.back();
  }
}

}  // namespace
