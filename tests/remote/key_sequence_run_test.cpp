// Runs of key presses against the reference server on loopback, with the log written to
// a folder of the test's own.
#include "remote/KeySequenceRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "keyboard/CharTable.h"
#include "settings/SettingsKeys.h"
#include "tests/support/KeyServerProcess.h"
#include "tests/support/LogTestFolder.h"
#include "tests/support/LoopbackLink.h"

namespace {

// The lines of a log file or of the server's records, in order.
typedef std::vector<std::string> Lines;
using keyboard::KeyCombo;

// Records what the run reports; can stop the run after some keys, or close the connection
// when the Nth reply is awaited, as the receive deadline would.
class CRecordingSink : public CKeySequenceSink {
 public:
  // Counts each armed deadline. When the count reaches m_nCloseAtArm it disconnects the link,
  // which ends that wait. The count starts at 1, so the default 0 never matches.
  void ArmReceiveDeadline(unsigned) override {
    if (++m_nArmed == m_nCloseAtArm) m_pLink->Disconnect();
  }
  void DisarmReceiveDeadline() override { ++m_nDisarmed; }
  // Keeps every "done/total" report. m_nDone also feeds CancelRequested.
  void OnKeysDone(size_t nDone, size_t nTotal) override {
    m_nDone = nDone;
    m_progress.push_back(std::to_string(nDone) + "/" + std::to_string(nTotal));
  }
  // Asks for a stop once the done count reaches m_nStopAfter. The default SIZE_MAX never stops the
  // run.
  bool CancelRequested() override { return m_nDone >= m_nStopAfter; }

  Lines m_progress;
  int m_nArmed = 0;
  int m_nDisarmed = 0;
  size_t m_nDone = 0;
  size_t m_nStopAfter = SIZE_MAX;
  int m_nCloseAtArm = 0;
  // Not owned. It must be set again each time m_sink is replaced, because a fresh CRecordingSink
  // has it null.
  CLinkwire* m_pLink = nullptr;
};

class KeySequenceRun : public LogTestFolder {
 protected:
  // Turns logging on at level 6 into the test folder through the settings the run reads. The sink
  // gets the link so that it can close it.
  void SetUp() override {
    LogTestFolder::SetUp();
    ASSERT_TRUE(m_common.SetString(kCommPropSection, kWriteLogKey, "1"));
    ASSERT_TRUE(m_common.SetString(kCommPropSection, kLogLevelKey, "6"));
    ASSERT_TRUE(m_common.SetString(kCommPropSection, kLogDirKey, Folder().c_str()));
    m_link.reset(CreateCLinkwire());
    m_sink.m_pLink = m_link.get();
  }

  // reset destroys any earlier server process before the new one starts. A port of 0 means the
  // server did not start. The link is then aimed at the new port.
  void StartServer(const Lines& options) {
    m_server.reset(new CKeyServerProcess(options));
    ASSERT_NE(0, m_server->Port());
    PointAtLoopback(*m_link, m_server->Port());
  }

  // The permit identifier is copied with snprintf, which cuts it to the job's buffer.
  // RunKeySequence fills the outcome.
  KeySequenceOutcome Run(const KeyComboMaker& makeCombos, const char* pszPermitId = "") {
    KeySequenceJob job;
    std::snprintf(job.szPermitId, sizeof(job.szPermitId), "%s", pszPermitId);
    job.makeCombos = makeCombos;
    KeySequenceOutcome outcome;
    RunKeySequence(job, *m_link, m_common, m_sink, &outcome);
    return outcome;
  }

  // Types the text as the program does; notes the CapsLock state the run hands over.
  KeySequenceOutcome Type(const std::string& strText, const char* pszPermitId = "") {
    // The run calls the maker with the CapsLock state it read from the server. The maker records
    // that state and turns the Shift-JIS text into key combinations.
    return Run(
        [this, strText](bool bCapsLockOn, std::vector<KeyCombo>* pCombos) {
          m_capsLockSeen.push_back(bCapsLockOn);
          return keyboard::TextToKeyCombos(strText.data(), strText.size(),
                                           keyboard::TextCoding::kShiftJis, bCapsLockOn, pCombos,
                                           nullptr);
        },
        pszPermitId);
  }

  // Joins the records of every file in the folder, in the order the directory listing gives them.
  Lines LogRecords() const {
    Lines records;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
      Lines part = ReadRecords(entry.path());
      records.insert(records.end(), part.begin(), part.end());
    }
    return records;
  }

  CIniFile m_common;
  CRecordingSink m_sink;
  std::unique_ptr<CLinkwire> m_link;
  std::unique_ptr<CKeyServerProcess> m_server;
  std::vector<bool> m_capsLockSeen;
};

TEST_F(KeySequenceRun, MixedTextArrivesAsKeyPressesInOrderOverOneConnection) {
  StartServer({"--permit-id", "Pass1", "--numlock", "1"});
  // 16 characters give 15 combinations, because "\r\n" yields a single Enter.
  const KeySequenceOutcome outcome = Type("aZ1!_\\ @:*\tx\r\ny\n", "Pass1");
  EXPECT_EQ(outcome.end, KeySequenceEnd::kDone);
  EXPECT_EQ(outcome.nDone, 15u);
  EXPECT_EQ(outcome.nTotal, 15u);
  EXPECT_TRUE(outcome.bKeyStatesRead);
  EXPECT_TRUE(outcome.bNumLockOn);
  EXPECT_FALSE(outcome.bCapsLockOn);
  EXPECT_EQ(m_capsLockSeen, std::vector<bool>{false});
  EXPECT_TRUE(m_link->IsConnected()) << "the connection stays open";
  // 18 server records: Connected, Auth ok, KeyState, then 15 KeyPress.
  ASSERT_TRUE(m_server->WaitForRecords(18));
  EXPECT_EQ(m_server->Records(),
            (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyPress 41", "KeyPress 10 5A",
                   "KeyPress 31", "KeyPress 10 31", "KeyPress 10 E2", "KeyPress DC", "KeyPress 20",
                   "KeyPress C0", "KeyPress BA", "KeyPress 10 BA", "KeyPress 09", "KeyPress 58",
                   "KeyPress 0D", "KeyPress 59", "KeyPress 0D"}));
  Lines progress;
  // One report before any key is sent, then one per key: 0/15 through 15/15.
  for (int i = 0; i <= 15; ++i) progress.push_back(std::to_string(i) + "/15");
  EXPECT_EQ(m_sink.m_progress, progress);
  // 17 waits: authentication, key states, and the 15 keys.
  EXPECT_EQ(m_sink.m_nArmed, 17) << "each request waits for its reply under the deadline";
  EXPECT_EQ(m_sink.m_nDisarmed, 17);

  // One log run, with the records of clicked keys.
  const Lines records = LogRecords();
  ASSERT_GE(records.size(), 15u);
  EXPECT_EQ(
      Lines(records.begin(), records.begin() + 15),
      (Lines{"[1] ----------------------------------------",
             "[4] Connected:127.0.0.1:" + std::to_string(m_server->Port()), "[4] Send:7,0,*****",
             "[4] Receive:1,0\\n", "[4] Send:6,3,9014", "[4] Receive:4,0,10\\n",
             "[5] KeyState:90,NumLock,1", "[5] KeyState:14,CapsLock,0", "[4] Send:8,4,41,0,0",
             "[4] Receive:1,0\\n", "[5] KeyPress:41,A", "[4] Send:10,4,105A,0,0",
             "[4] Receive:1,0\\n", "[5] KeyPress:10,Shift", "[5] KeyPress:5A,Z"}));
  // A single separator shows the whole text went through one log run.
  EXPECT_EQ(
      std::count(records.begin(), records.end(), "[1] ----------------------------------------"),
      1);
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](const std::string& r) { return r.rfind("[4] Send:", 0) == 0; }),
            17);
  EXPECT_EQ(records.back(), "[5] KeyPress:0D,Enter");
}

// With CapsLock on, the maker receives true. Lowercase 'a' is then sent as Shift+A and 'A' as
// plain A, while the digit is unaffected.
TEST_F(KeySequenceRun, WithCapsLockOnLettersArriveAsWritten) {
  StartServer({"--capslock", "1"});
  const KeySequenceOutcome outcome = Type("aA1");
  EXPECT_EQ(outcome.end, KeySequenceEnd::kDone);
  EXPECT_TRUE(outcome.bCapsLockOn);
  EXPECT_EQ(m_capsLockSeen, std::vector<bool>{true});
  ASSERT_TRUE(m_server->WaitForRecords(6));
  EXPECT_EQ(m_server->KeyPresses(), (Lines{"KeyPress 10 41", "KeyPress 41", "KeyPress 31"}));
}

TEST_F(KeySequenceRun, OpenConnectionGoesStraightToTheKeyStates) {
  StartServer({});
  ASSERT_EQ(Type("a").end, KeySequenceEnd::kDone);
  // The log folder is wiped between runs, so the second run's first record shows where it began.
  std::filesystem::remove_all(m_folder);
  std::filesystem::create_directories(m_folder);
  ASSERT_EQ(Type("b").end, KeySequenceEnd::kDone);
  ASSERT_TRUE(m_server->WaitForRecords(6));
  // The second run neither connects nor authenticates again, but it asks for the key states anew.
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyPress 41",
                                        "KeyState 9014", "KeyPress 42"}));
  const Lines records = LogRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front(), "[4] Send:6,3,9014");
}

TEST_F(KeySequenceRun, StopsAfterTheKeyInFlight) {
  struct Case {
    const char* name;
    Lines options;
    size_t stopAfter;  // keys done before the sink asks to stop
    int closeAtArm;    // the wait that the "deadline" ends
    KeySequenceEnd end;
    int result;
    ExchangeEnd exchange;
    size_t done;
    Lines pressed;  // what the server saw, at most
  };
  const Case cases[] = {
      {"refused from the third key",
       {"--refuse-keys-from", "3"},
       SIZE_MAX,
       0,
       KeySequenceEnd::kFailed,
       1,
       ExchangeEnd::kReplied,
       2,
       {"KeyPress 41", "KeyPress 42", "KeyPress 43"}},
      {"cancelled after two",
       {},
       2,
       0,
       KeySequenceEnd::kCancelled,
       0,
       ExchangeEnd::kReplied,
       2,
       {"KeyPress 41", "KeyPress 42"}},
      // Waits: authentication, key states, then the keys: the fifth is the third key's.
      {"given up at the third reply",
       {},
       SIZE_MAX,
       5,
       KeySequenceEnd::kFailed,
       -1,
       ExchangeEnd::kNoReply,
       2,
       {"KeyPress 41", "KeyPress 42", "KeyPress 43"}},
      {"server gone in the first reply",
       {"--misbehave-on", "4", "--close-mid-reply"},
       SIZE_MAX,
       0,
       KeySequenceEnd::kFailed,
       -1,
       ExchangeEnd::kLost,
       0,
       {"KeyPress 41"}},
      {"garbage for the first reply",
       {"--misbehave-on", "4", "--garbage"},
       SIZE_MAX,
       0,
       KeySequenceEnd::kFailed,
       -1,
       ExchangeEnd::kUnreadable,
       0,
       {"KeyPress 41"}},
  };
  // Every case starts clean: an empty log folder, a closed link, a fresh sink wired to the link,
  // and a new server. "abcdef" makes six keys.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    m_link->Disconnect();
    m_sink = CRecordingSink();
    m_sink.m_pLink = m_link.get();
    m_sink.m_nStopAfter = c.stopAfter;
    m_sink.m_nCloseAtArm = c.closeAtArm;
    StartServer(c.options);
    const KeySequenceOutcome outcome = Type("abcdef");
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(outcome.nDone, c.done);
    EXPECT_EQ(outcome.nTotal, 6u);
    EXPECT_EQ(outcome.nResult, c.result);
    EXPECT_EQ(outcome.exchange, c.exchange);
    // A cancelled run has no failed request, so its nCommand is not checked.
    if (c.end != KeySequenceEnd::kCancelled) {
      EXPECT_EQ(outcome.nCommand, kCommandKeyPress);
    }
    Lines progress;
    for (size_t i = 0; i <= c.done; ++i) progress.push_back(std::to_string(i) + "/6");
    EXPECT_EQ(m_sink.m_progress, progress);
    // Whether the server read a request sent just before the close is up to it.
    m_server->WaitForRecords(2 + c.pressed.size());
    const Lines pressed = m_server->KeyPresses();
    // What the server saw must be a prefix of the expected presses, and at least as long as the
    // count of keys done.
    EXPECT_GE(pressed.size(), c.done);
    EXPECT_LE(pressed.size(), c.pressed.size());
    EXPECT_EQ(pressed, Lines(c.pressed.begin(), c.pressed.begin() + pressed.size()));
  }
}

// In every case the run ends before any key is sent. The maker returns false and makes nothing,
// and it is asked only once the key states have been read.
TEST_F(KeySequenceRun, EndsBeforeAnyKeyWhenTheStartFails) {
  struct Case {
    const char* name;
    Lines options;
    bool serverDown;
    KeySequenceEnd end;
    short command;  // the request that ended the run (the last one, for kNoKeys)
    ExchangeEnd exchange;
    bool makerCalled;  // the maker is asked, and makes nothing
  };
  const Case cases[] = {
      {"server down",
       {},
       true,
       KeySequenceEnd::kFailed,
       kCommandNone,
       ExchangeEnd::kNoReply,
       false},
      {"identifier refused",
       {"--permit-id", "x"},
       false,
       KeySequenceEnd::kFailed,
       kCommandAuthenticate,
       ExchangeEnd::kReplied,
       false},
      {"key-state reply cut",
       {"--misbehave-on", "3", "--close-mid-reply"},
       false,
       KeySequenceEnd::kFailed,
       kCommandKeyState,
       ExchangeEnd::kLost,
       false},
      {"no combinations",
       {},
       false,
       KeySequenceEnd::kNoKeys,
       kCommandKeyState,
       ExchangeEnd::kReplied,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_link->Disconnect();
    m_sink = CRecordingSink();
    StartServer(c.options);
    // Another server keeps the helper's records; the link's port has none behind it.
    if (c.serverDown) m_server.reset(new CKeyServerProcess());
    int nMakerCalls = 0;
    // Counts its calls and makes no combinations.
    const KeySequenceOutcome outcome = Run([&nMakerCalls](bool, std::vector<KeyCombo>*) {
      ++nMakerCalls;
      return false;
    });
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(outcome.nCommand, c.command);
    EXPECT_EQ(outcome.exchange, c.exchange);
    EXPECT_EQ(outcome.nDone, 0u);
    EXPECT_EQ(nMakerCalls, c.makerCalled ? 1 : 0);
    EXPECT_TRUE(m_sink.m_progress.empty());
    EXPECT_TRUE(m_server->KeyPresses().empty());
  }
}

TEST_F(KeySequenceRun, ExceptionEndsTheRunWithItsRecord) {
  StartServer({});
  // The maker throws. The run still returns an outcome instead of letting the exception pass,
  // ending as kFailed with result -1 and a level-2 Exception record as the log's last line.
  const KeySequenceOutcome outcome =
      Run([](bool, std::vector<KeyCombo>*) -> bool { throw std::runtime_error("maker"); });
  EXPECT_EQ(outcome.end, KeySequenceEnd::kFailed);
  EXPECT_EQ(outcome.nResult, -1);
  const Lines records = LogRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().rfind("[2] Exception:", 0), 0u) << records.back();
}

}  // namespace
