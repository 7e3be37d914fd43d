// Runs of the request worker against the reference server on loopback, with the log
// written to a folder of the test's own.
#include "remote/RequestRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "settings/SettingsKeys.h"
#include "tests/support/KeyServerProcess.h"
#include "tests/support/LogTestFolder.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ScriptedLink.h"

namespace {

typedef std::vector<std::string> Lines;

// Records what the run asks of the window; a wait can be ended from here as the window's
// receive deadline would.
class CRecordingSink : public CRequestSink {
 public:
  // Keeps each deadline as "arm N" in m_calls and counts it in m_nArmed. The count is atomic
  // because the disconnect test polls it from a second thread while the run is still arming.
  void ArmReceiveDeadline(unsigned nMilliseconds) override {
    m_calls.push_back("arm " + std::to_string(nMilliseconds));
    ++m_nArmed;
  }
  void DisarmReceiveDeadline() override { m_calls.push_back("disarm"); }
  // The run asks this whether to stop. The cancel test sets m_bCancel before the run starts, so
  // the request is never sent.
  bool CancelRequested() override { return m_bCancel; }

  Lines m_calls;
  bool m_bCancel = false;
  std::atomic<int> m_nArmed{0};
};

// Each test writes its log into the folder LogTestFolder gives it, at level 6, and talks through a
// fresh link. The helpers keep one link across Run calls, so a connection opened by one run is
// reused by the next until Disconnect.
class RequestRun : public LogTestFolder {
 protected:
  void SetUp() override {
    // The base fixture is set up first, before Folder() is read for the log directory.
    LogTestFolder::SetUp();
    SetCommon(kWriteLogKey, "1");
    SetCommon(kLogLevelKey, "6");
    SetCommon(kLogDirKey, Folder().c_str());
    m_link.reset(CreateCLinkwire());
  }

  void SetCommon(const char* pszKey, const char* pszValue) {
    // A failed write fails the test, but ASSERT_TRUE returns only from this helper, so the caller
    // carries on.
    ASSERT_TRUE(m_common.SetString(kCommPropSection, pszKey, pszValue));
  }

  // Starts the reference server with the given options and points the link at its loopback port; a
  // port of 0 means the server did not start.
  void StartServer(const Lines& options) {
    m_server.reset(new CKeyServerProcess(options));
    ASSERT_NE(0, m_server->Port());
    PointAtLoopback(*m_link, m_server->Port());
  }

  // Fills one job and carries it through RunRequest. snprintf cuts each text to its field and
  // always ends it with a NUL. The default empty permit id gives the authentication "2,0," seen in
  // the first test.
  RequestOutcome Run(short nCommand, const char* pszRequest, const char* pszPermitId = "") {
    RequestJob job;
    job.nCommand = nCommand;
    std::snprintf(job.szRequest, sizeof(job.szRequest), "%s", pszRequest);
    std::snprintf(job.szPermitId, sizeof(job.szPermitId), "%s", pszPermitId);
    RequestOutcome outcome;
    RunRequest(job, *m_link, m_common, m_sink, &outcome);
    return outcome;
  }

  // The records of every log file of the folder (a run at the turn of an hour writes two).
  Lines LogRecords() {
    Lines records;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
      files.push_back(entry.path());
    }
    // directory_iterator promises no order, so the paths are sorted to give the records a fixed
    // one.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      Lines part = ReadRecords(file);
      records.insert(records.end(), part.begin(), part.end());
    }
    return records;
  }

  // The record of a new connection, with the port the server was started on.
  std::string Connected() const {
    return "[4] Connected:127.0.0.1:" + std::to_string(m_server->Port());
  }

  CIniFile m_common;
  CRecordingSink m_sink;
  std::unique_ptr<CLinkwire> m_link;
  std::unique_ptr<CKeyServerProcess> m_server;
};

// The level-1 line that opens the records of a new connection; runs on a connection that is
// already open write none.
const char kSeparator[] = "[1] ----------------------------------------";

TEST_F(RequestRun, NewConnectionAuthenticatesThenAsksForTheKeyStates) {
  struct Case {
    const char* permitId;
    Lines options;
    const char* sent;  // the authentication as the log shows it
  };
  // With no id the authentication frame is "2,0,". With "Secret-7" its length 10 counts
  // "0,Secret-7", and the log shows the id as eight stars.
  const Case cases[] = {
      {"", {"--numlock", "1"}, "[4] Send:2,0,"},
      {"Secret-7", {"--permit-id", "Secret-7", "--numlock", "1"}, "[4] Send:10,0,********"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.permitId);
    // Each case clears the folder, so LogRecords sees only this case's run.
    std::filesystem::remove_all(m_folder);
    StartServer(c.options);
    RequestOutcome outcome = Run(kCommandKeyState, "9014", c.permitId);
    EXPECT_EQ(outcome.stage, RunStage::kRequest);
    EXPECT_EQ(outcome.ReportedCommand(kCommandKeyState), kCommandKeyState);
    EXPECT_EQ(outcome.nResult, 0);
    EXPECT_STREQ(outcome.szPayload, "10\n");
    EXPECT_TRUE(m_link->IsConnected()) << "the connection stays open";
    ASSERT_TRUE(m_server->WaitForRecords(3));
    EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "KeyState 9014"}));
    EXPECT_EQ(LogRecords(), (Lines{kSeparator, Connected(), c.sent, "[4] Receive:1,0\\n",
                                   "[4] Send:6,3,9014", "[4] Receive:4,0,10\\n",
                                   "[5] KeyState:90,NumLock,1", "[5] KeyState:14,CapsLock,0"}));
    // Two waits: one for the authentication's reply and one for the request's. With the wait time
    // unset the deadline is 600000 ms, ten minutes at the 60000 ms a minute the deadline test
    // shows.
    EXPECT_EQ(m_sink.m_calls, (Lines{"arm 600000", "disarm", "arm 600000", "disarm"}));
    m_sink.m_calls.clear();
    // Closed so the next case connects anew to its own server.
    m_link->Disconnect();
  }
}

TEST_F(RequestRun, OpenConnectionCarriesOnlyTheRequest) {
  StartServer({});
  // The first run opens and authenticates the connection; every case after it reuses that
  // connection.
  ASSERT_EQ(Run(kCommandKeyState, "9014").nResult, 0);
  // A wait time of 0 keeps the cases from arming any deadline, which is checked after the loop.
  SetCommon(kRecvWaitTimeKey, "0");
  m_sink.m_calls.clear();

  struct Case {
    short command;
    const char* request;
    int result;
    const char* payload;
    Lines details;
  };
  const Case cases[] = {
      {kCommandKeyPress, "1041,0,0", 0, "", {"[5] KeyPress:10,Shift", "[5] KeyPress:41,A"}},
      {kCommandPower, "2", 0, "2\n", {"[5] ShutDown:2\\n"}},
      {kCommandPower, "3", 1, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    std::filesystem::remove_all(m_folder);
    RequestOutcome outcome = Run(c.command, c.request);
    EXPECT_EQ(outcome.stage, RunStage::kRequest);
    EXPECT_EQ(outcome.nResult, c.result);
    EXPECT_STREQ(outcome.szPayload, c.payload);
    Lines records = LogRecords();
    ASSERT_GE(records.size(), 2u);
    // rfind at position 0 tests a prefix: the first record is the request itself, with nothing
    // before it.
    EXPECT_EQ(records[0].rfind("[4] Send:", 0), 0u) << "no separator, no authentication";
    EXPECT_EQ(records[1].rfind("[4] Receive:", 0), 0u);
    // What follows the send and receive records are the detail records; the power request answered
    // with result 1 leaves none.
    EXPECT_EQ(Lines(records.begin() + 2, records.end()), c.details);
  }
  EXPECT_TRUE(m_sink.m_calls.empty()) << "a deadline of 0 minutes arms nothing";
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyPress 10 41",
                                        "Power 2", "Power 3"}));
}

TEST_F(RequestRun, ReceiveDeadlineFollowsRecvWaitTime) {
  StartServer({});
  // The connection is opened first, so each case is a single exchange with at most one arm/disarm
  // pair.
  ASSERT_EQ(Run(kCommandKeyState, "9014").nResult, 0);
  struct Case {
    const char* minutes;
    Lines calls;
  };
  // 1440 minutes give 1440 × 60000 = 86400000 ms. 100000 minutes would be 6000000000 ms, beyond
  // the range, and are capped at 2147483647. 0 and -3 arm nothing.
  const Case cases[] = {
      {"1440", {"arm 86400000", "disarm"}},
      {"0", {}},
      {"-3", {}},
      {"100000", {"arm 2147483647", "disarm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    SetCommon(kRecvWaitTimeKey, c.minutes);
    m_sink.m_calls.clear();
    EXPECT_EQ(Run(kCommandKeyState, "9014").nResult, 0);
    EXPECT_EQ(m_sink.m_calls, c.calls);
  }
}

TEST_F(RequestRun, RefusedAuthenticationIsReportedAsCommandZero) {
  StartServer({"--permit-id", "right"});
  // With the wrong id the run stops at authentication and is reported as the authentication
  // command, not the one it carried.
  RequestOutcome outcome = Run(kCommandKeyState, "9014", "wrong");
  EXPECT_EQ(outcome.stage, RunStage::kAuthenticate);
  EXPECT_EQ(outcome.ReportedCommand(kCommandKeyState), kCommandAuthenticate);
  EXPECT_NE(outcome.nResult, 0);
  ASSERT_TRUE(m_server->WaitForRecords(2));
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth refused"}));
  // The frame length 7 counts "0,wrong". The id is logged as five stars, and the server's "1,1" is
  // the refusal.
  EXPECT_EQ(LogRecords(),
            (Lines{kSeparator, Connected(), "[4] Send:7,0,*****", "[4] Receive:1,1\\n"}));
}

TEST_F(RequestRun, ServerThatIsDownIsAFailedConnectWithoutRecords) {
  // The server is started only to get a port, then destroyed so nothing listens there.
  StartServer({});
  const unsigned short nPort = m_server->Port();
  m_server.reset();
  PointAtLoopback(*m_link, nPort);
  RequestOutcome outcome = Run(kCommandKeyState, "9014");
  EXPECT_EQ(outcome.stage, RunStage::kConnect);
  EXPECT_EQ(outcome.ReportedCommand(kCommandKeyState), kCommandNone);
  EXPECT_EQ(outcome.nResult, -1);
  EXPECT_STREQ(outcome.szPayload, "");
  EXPECT_FALSE(m_link->IsConnected());
  // A failed connect writes no record, not even the separator, and arms no deadline.
  EXPECT_TRUE(LogRecords().empty());
  EXPECT_TRUE(m_sink.m_calls.empty());
}

TEST_F(RequestRun, SilentServerIsEndedByADisconnectFromAnotherThread) {
  StartServer({"--misbehave-on", "3", "--silent"});
  // Waits longer than the test runs: only the disconnect ends it.
  const int nLongWait = 0;
  m_link->SetCommWaitTime(nLongWait);
  // Plays the window's deadline. It waits for the second arm, the one for the request's reply
  // after the authentication's, and for the server's third record. Then it logs the disconnect and
  // closes the link under the waiting run.
  std::thread deadline([this] {
    while (m_sink.m_nArmed < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_server->WaitForRecords(3);
    LogDisconnect(m_common, *m_link);
    m_link->Disconnect();
  });
  RequestOutcome outcome = Run(kCommandKeyState, "9014");
  deadline.join();
  EXPECT_EQ(outcome.stage, RunStage::kRequest);
  EXPECT_EQ(outcome.ReportedCommand(kCommandKeyState), kCommandKeyState)
      << "reported under the command the run carried";
  EXPECT_EQ(outcome.nResult, -1);
  EXPECT_EQ(m_sink.m_calls, (Lines{"arm 600000", "disarm", "arm 600000", "disarm"}));
  Lines records = LogRecords();
  ASSERT_GE(records.size(), 3u);
  // The disconnect's record falls between the request's Send and the run's empty Receive, which is
  // written after the wait ends.
  EXPECT_EQ(
      Lines(records.end() - 3, records.end()),
      (Lines{"[4] Send:6,3,9014", "[4] Disconnected:127.0.0.1:" + std::to_string(m_server->Port()),
             "[4] Receive:"}))
      << "the run goes on writing to its own file after the disconnect's record";
}

// A reply full of control bytes leaves one readable Receive record: each control byte is
// written visibly, the last ones of the server's garbage (0x0D down to 0x01) included.
TEST_F(RequestRun, GarbageReplyLeavesOneReadableReceiveRecord) {
  StartServer({"--misbehave-on", "3", "--garbage"});
  RequestOutcome outcome = Run(kCommandKeyState, "9014");
  EXPECT_EQ(outcome.end, ExchangeEnd::kUnreadable);
  EXPECT_EQ(outcome.nResult, -1);
  const Lines records = LogRecords();
  ASSERT_FALSE(records.empty());
  const std::string& received = records.back();
  // The expected tail as the log writes it: each control byte as a backslash escape. Carriage
  // return, line feed and tab are written by letter, the others as x and two hex digits.
  const std::string tail = "\\r\\x0C\\x0B\\n\\t\\x08\\x07\\x06\\x05\\x04\\x03\\x02\\x01";
  EXPECT_EQ(received.substr(0, 12), "[4] Receive:");
  ASSERT_GE(received.size(), tail.size());
  EXPECT_EQ(received.substr(received.size() - tail.size()), tail);
  EXPECT_NE(received.find("\\x7F"), std::string::npos);
  // No raw byte below 0x20 and no 0x7F may remain anywhere in the record.
  for (char ch : received) {
    EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << static_cast<int>(ch);
  }
}

// How a reply that cannot be read whole ends the exchange, and what becomes of the
// connection: a reply too long for the client is read to its end and dropped, so that the
// next request on the same connection gets its own reply.
TEST_F(RequestRun, ReplyThatCannotBeReadWholeNeverAnswersALaterRequest) {
  struct Case {
    const char* name;
    Lines options;
    RunStage stage;
    ExchangeEnd end;
    bool stillConnected;  // as the run leaves the link; the caller closes a garbled one
  };
  // Every case leaves the link connected. The huge reply is read to its end and dropped, so it
  // ends as no reply. Garbage is unreadable, and a close is lost. A close at once comes before the
  // authentication's reply, so that run stops at the authentication stage.
  const Case cases[] = {
      {"huge reply",
       {"--misbehave-on", "3", "--huge-reply"},
       RunStage::kRequest,
       ExchangeEnd::kNoReply,
       true},
      {"garbage",
       {"--misbehave-on", "3", "--garbage"},
       RunStage::kRequest,
       ExchangeEnd::kUnreadable,
       true},
      {"closed in the middle of the reply",
       {"--misbehave-on", "3", "--close-mid-reply"},
       RunStage::kRequest,
       ExchangeEnd::kLost,
       true},
      {"closed at once", {"--close-at-once"}, RunStage::kAuthenticate, ExchangeEnd::kLost, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a closed link and its own server, so the run opens a new connection.
    m_link->Disconnect();
    StartServer(c.options);
    const RequestOutcome outcome = Run(kCommandKeyState, "9014");
    EXPECT_EQ(outcome.stage, c.stage);
    EXPECT_EQ(outcome.end, c.end);
    EXPECT_EQ(outcome.nResult, -1);
    EXPECT_EQ(m_link->IsConnected() != 0, c.stillConnected);
    // Only a no-reply end leaves the connection in step, so only then is a second request sent on
    // it.
    if (c.end == ExchangeEnd::kNoReply) {
      // The same connection, the next request: its own reply, not the rest of the last.
      const RequestOutcome next = Run(kCommandKeyPress, "41,0,0");
      EXPECT_EQ(next.end, ExchangeEnd::kReplied);
      EXPECT_EQ(next.nResult, 0);
      ASSERT_TRUE(m_server->WaitForRecords(4));
      EXPECT_EQ(m_server->Records(),
                (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyPress 41"}));
    }
  }
}

// A stop asked for while the connection is made leaves the request unsent, a power
// request above all.
TEST_F(RequestRun, CancelledBeforeTheRequestSendsNothingButTheAuthentication) {
  StartServer({});
  // Set before the run, so the stop is already asked for by the time the connection has been made.
  m_sink.m_bCancel = true;
  const RequestOutcome outcome = Run(kCommandPower, "1");
  EXPECT_EQ(outcome.stage, RunStage::kCancelled);
  EXPECT_EQ(outcome.ReportedCommand(kCommandPower), kCommandPower);
  EXPECT_EQ(outcome.nResult, -1);
  // The server records Closed only once the test closes the link.
  m_link->Disconnect();
  ASSERT_TRUE(m_server->WaitForRecords(3));
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "Closed"}));
}

TEST_F(RequestRun, IdentifierNeverReachesTheLog) {
  const char kId[] = "TopSecret42";
  StartServer({"--permit-id", kId});
  // The right id succeeds first. The link is then closed, so the second run connects and
  // authenticates again, with a wrong id.
  ASSERT_EQ(Run(kCommandKeyState, "9014", kId).nResult, 0);
  m_link->Disconnect();
  // A refused one too.
  ASSERT_NE(Run(kCommandKeyState, "9014", "TopSecret43").stage, RunStage::kRequest);
  Lines records = LogRecords();
  // Two connections' worth of records, at least six, and none may hold any part of either id.
  ASSERT_GE(records.size(), 6u);
  for (const std::string& record : records) {
    EXPECT_EQ(record.find("TopSecret"), std::string::npos) << record;
  }
}

TEST_F(RequestRun, UnwritableLogFolderLosesNoRequest) {
  // A folder below a plain file cannot be made.
  const std::filesystem::path blocker = m_folder / "file";
  { std::ofstream(blocker) << "x"; }
  // The log directory lies below a plain file, so it cannot be created.
  SetCommon(kLogDirKey, (blocker.generic_string() + "/log/").c_str());
  StartServer({});
  RequestOutcome outcome = Run(kCommandKeyState, "9014");
  EXPECT_EQ(outcome.stage, RunStage::kRequest);
  EXPECT_EQ(outcome.nResult, 0);
  // A second request on the same connection also goes through, and the server sees both.
  EXPECT_EQ(Run(kCommandPower, "1").nResult, 0);
  ASSERT_TRUE(m_server->WaitForRecords(4));
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "KeyState 9014", "Power 1"}));
}

TEST_F(RequestRun, WithoutWriteLogNothingIsWritten) {
  // With writing turned off, the folder gets no log file at all.
  SetCommon(kWriteLogKey, "0");
  StartServer({});
  EXPECT_EQ(Run(kCommandKeyState, "9014").nResult, 0);
  EXPECT_TRUE(LogRecords().empty());
}

// A client whose connect fails by throwing.
class CThrowingLink : public CScriptedLink {
 public:
  // Reports the link as closed so that the run must connect, and the connect throws.
  int IsConnected() override { return 0; }
  int Connect() override { throw std::runtime_error("connect"); }
};

TEST_F(RequestRun, ExceptionEndsTheRunAsAFailureOfThePendingCommand) {
  CThrowingLink link;
  RequestJob job;
  job.nCommand = kCommandKeyState;
  RequestOutcome outcome;
  // Runs with this link instead of m_link; the job's request text is left as RequestJob makes it.
  RunRequest(job, link, m_common, m_sink, &outcome);
  // The throw is reported as a failure of the pending command: stage kRequest, the carried command
  // and result -1.
  EXPECT_EQ(outcome.stage, RunStage::kRequest);
  EXPECT_EQ(outcome.ReportedCommand(kCommandKeyState), kCommandKeyState);
  EXPECT_EQ(outcome.nResult, -1);
  Lines records = LogRecords();
  // The exception leaves exactly one record, at level 2, with no separator or connection record
  // before it.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].rfind("[2] Exception:", 0), 0u) << records[0];
}

}  // namespace
