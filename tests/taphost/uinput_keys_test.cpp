// The uinput backend without the kernel: its input_event records written to a file, and
// LED records read from a pipe, as a uinput device would carry them; and through the
// server, as a client's key presses reach it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "linkwire/Linkwire.h"
#include "remote/WireProtocol.h"
#include "taphost/HostServer.h"
#include "taphost/UinputKeys.h"
#include "tests/support/LoopbackLink.h"
#include "tests/taphost/HostStandIns.h"

namespace {

typedef std::vector<std::string> Records;

// A file the records go to, and a pipe the LED records come from.
class UinputKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    char szPath[] = "/tmp/uinput-records-XXXXXX";
    m_nFile = mkstemp(szPath);
    ASSERT_GE(m_nFile, 0);
    unlink(szPath);
    ASSERT_EQ(0, pipe2(m_anLeds, O_NONBLOCK | O_CLOEXEC));
    m_pKeys.reset(new CUinputKeys(dup(m_nFile), m_anLeds[0], false));
  }
  void TearDown() override {
    m_pKeys.reset();
    close(m_nFile);
    close(m_anLeds[1]);
  }

  std::vector<const HostKey*> Keys(const std::vector<int>& codes) {
    std::vector<const HostKey*> keys;
    for (int nCode : codes) keys.push_back(FindHostKey(nCode));
    return keys;
  }

  // The records written so far, as "KEY 42 1" and "SYN".
  Records Written() {
    Records records;
    input_event event;
    off_t nAt = 0;
    while (pread(m_nFile, &event, sizeof(event), nAt) == static_cast<ssize_t>(sizeof(event))) {
      nAt += static_cast<off_t>(sizeof(event));
      if (event.type == EV_SYN && event.code == SYN_REPORT && event.value == 0) {
        records.push_back("SYN");
      } else {
        records.push_back((event.type == EV_KEY ? "KEY " : "? ") + std::to_string(event.code) +
                          " " + std::to_string(event.value));
      }
    }
    return records;
  }

  static input_event Led(int nCode, int nValue) {
    input_event event = {};
    event.type = EV_LED;
    event.code = static_cast<unsigned short>(nCode);
    event.value = nValue;
    return event;
  }

  void SendLed(int nCode, int nValue, size_t nCut = 0) {
    const input_event event = Led(nCode, nValue);
    const char* pBytes = reinterpret_cast<const char*>(&event);
    // In two writes when nCut says where, as a read may find half a record.
    if (nCut > 0) ASSERT_EQ(static_cast<ssize_t>(nCut), write(m_anLeds[1], pBytes, nCut));
    ASSERT_EQ(static_cast<ssize_t>(sizeof(event) - nCut),
              write(m_anLeds[1], pBytes + nCut, sizeof(event) - nCut));
  }

  int m_nFile = -1;
  int m_anLeds[2] = {-1, -1};
  std::unique_ptr<CUinputKeys> m_pKeys;
};

TEST_F(UinputKeys, WritesEachKeyDownThenUpInReverseWithAReportAfterEach) {
  ASSERT_TRUE(m_pKeys->Press(Keys({0x11, 0x10, 0x41})));
  EXPECT_EQ((Records{"KEY 29 1", "SYN", "KEY 42 1", "SYN", "KEY 30 1", "SYN", "KEY 30 0", "SYN",
                     "KEY 42 0", "SYN", "KEY 29 0", "SYN"}),
            Written());
}

TEST_F(UinputKeys, PressesCapsLockWithShift) {
  ASSERT_TRUE(m_pKeys->Press(Keys({0x14})));
  ASSERT_TRUE(m_pKeys->Press(Keys({0xE2})));
  EXPECT_EQ((Records{"KEY 42 1", "SYN", "KEY 58 1", "SYN", "KEY 58 0", "SYN", "KEY 42 0", "SYN",
                     "KEY 89 1", "SYN", "KEY 89 0", "SYN"}),
            Written());
}

TEST_F(UinputKeys, TakesTheLockStatesFromTheLedRecords) {
  LockStates locks;
  ASSERT_TRUE(m_pKeys->ReadLocks(&locks));
  EXPECT_FALSE(locks.bNumLock);
  EXPECT_FALSE(locks.bCapsLock);
  SendLed(LED_NUML, 1);
  SendLed(LED_CAPSL, 1, 5);
  ASSERT_TRUE(m_pKeys->ReadLocks(&locks));
  EXPECT_TRUE(locks.bNumLock);
  EXPECT_TRUE(locks.bCapsLock);
  // Half a record waits for its other half; the state it sets comes with it.
  const input_event event = Led(LED_CAPSL, 0);
  ASSERT_EQ(7, write(m_anLeds[1], &event, 7));
  ASSERT_TRUE(m_pKeys->ReadLocks(&locks));
  EXPECT_TRUE(locks.bCapsLock);
  ASSERT_EQ(static_cast<ssize_t>(sizeof(event) - 7),
            write(m_anLeds[1], reinterpret_cast<const char*>(&event) + 7, sizeof(event) - 7));
  ASSERT_TRUE(m_pKeys->ReadLocks(&locks));
  EXPECT_TRUE(locks.bNumLock);
  EXPECT_FALSE(locks.bCapsLock);
}

TEST_F(UinputKeys, RefusesWhatTheKernelWouldActOn) {
  EXPECT_NE(nullptr, m_pKeys->Refusal(Keys({0x12, 0x2C, 0x42}), true));
  EXPECT_NE(nullptr, m_pKeys->Refusal(Keys({0x11, 0x12, 0x2E}), false));
  EXPECT_EQ(nullptr, m_pKeys->Refusal(Keys({0x11, 0x12, 0x2E}), true));
  EXPECT_EQ(nullptr, m_pKeys->Refusal(Keys({0x2C}), false));
}

TEST_F(UinputKeys, TypesWhatAClientSendsThroughTheServer) {
  HostServerConfig config;
  config.settings.strListenAddress = "127.0.0.1";
  CCountingPower power;
  CMemoryLog log;
  CHostServer server(config, *m_pKeys, power, log);
  int nError = 0;
  ASSERT_EQ(HostOpenResult::kListening, server.Open(&nError));
  std::atomic<bool> bStop(false);
  std::thread runner([&] { server.Run(bStop); });
  std::unique_ptr<CLinkwire> pLink(CreateCLinkwire());
  PointAtLoopback(*pLink, server.Port());
  ASSERT_EQ(1, pLink->Connect());
  const char* apszRequests[] = {"8,4,14,0,0", "10,4,1041,0,0", "12,4,12112E,0,0", "6,3,9014"};
  const int anResults[] = {0, 0, 1, 0};
  SendLed(LED_CAPSL, 1);
  std::string strStates;
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(SendRequest(*pLink, apszRequests[i], static_cast<int>(strlen(apszRequests[i]))));
    int nResult = 0;
    char szPayload[kReplySize];
    char szReply[kReplySize];
    ReadReply(*pLink, &nResult, szPayload, szReply);
    EXPECT_EQ(anResults[i], nResult) << apszRequests[i];
    strStates = szPayload;
  }
  bStop = true;
  runner.join();
  EXPECT_EQ("01\n", strStates);
  EXPECT_EQ((Records{"KEY 42 1", "SYN", "KEY 58 1", "SYN", "KEY 58 0", "SYN", "KEY 42 0", "SYN",
                     "KEY 42 1", "SYN", "KEY 30 1", "SYN", "KEY 30 0", "SYN", "KEY 42 0", "SYN"}),
            Written());
  EXPECT_EQ(1u, log.LinesWith("Ctrl+Alt+Del はコンソールでは再起動になるので拒否しました").size());
}

}  // namespace
