// The request worker: one request at a time, the outcome handed over through the mailbox,
// and its end with the window, against a scripted link and against the reference server.
#include "remote/RequestWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "keyboard/CharTable.h"
#include "settings/SettingsKeys.h"
#include "tests/support/KeyServerProcess.h"
#include "tests/support/LoopbackLink.h"
#include "tests/support/ScriptedLink.h"

namespace {

typedef std::vector<std::string> Lines;

const std::chrono::seconds kPatience(20);

// Records what the worker reports, as the window's mailbox would receive it.
class CTestMailbox : public CWorkerMailbox {
 public:
  bool PostRequestDone() override {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_nToFail > 0) {
        --m_nToFail;
        ++m_nFailed;
        m_changed.notify_all();
        return false;
      }
      m_threads.push_back(std::this_thread::get_id());
    }
    return Note("done");
  }

  // The next nCount posts of a run's end fail, as when the window's queue takes nothing.
  void FailPosts(int nCount) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nToFail = nCount;
  }
  bool WaitForFailedPosts(int nCount) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] { return m_nFailed >= nCount; });
  }
  void ArmReceiveDeadline(unsigned nMilliseconds) override {
    Note("arm " + std::to_string(nMilliseconds));
  }
  void DisarmReceiveDeadline() override { Note("disarm"); }
  void PostKeysDone(size_t nDone, size_t nTotal) override {
    Note("keys " + std::to_string(nDone) + "/" + std::to_string(nTotal));
  }

  // Waits until nCount runs have reported their end; false if they did not.
  bool WaitForDone(int nCount) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] { return m_nDone >= nCount; });
  }
  Lines Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  // The thread of each run's end, in order.
  std::vector<std::thread::id> Threads() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads;
  }

 private:
  bool Note(const std::string& strCall) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(strCall);
    if (strCall == "done") ++m_nDone;
    m_changed.notify_all();
    return true;
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  Lines m_calls;
  std::vector<std::thread::id> m_threads;
  int m_nDone = 0;
  int m_nToFail = 0;
  int m_nFailed = 0;
};

WorkerJob KeyStateJob() {
  WorkerJob job;
  job.kind = WorkerJob::Kind::kRequest;
  job.request.nCommand = kCommandKeyState;
  std::snprintf(job.request.szRequest, sizeof(job.request.szRequest), "9014");
  return job;
}

// A job that types strText, as the window's send-text job does.
WorkerJob TypingJob(const std::string& strText) {
  WorkerJob job;
  job.kind = WorkerJob::Kind::kKeySequence;
  job.sequence.makeCombos = [strText](bool bCapsLockOn, std::vector<keyboard::KeyCombo>* pCombos) {
    return keyboard::TextToKeyCombos(strText.data(), strText.size(),
                                     keyboard::TextCoding::kShiftJis, bCapsLockOn, pCombos,
                                     nullptr);
  };
  return job;
}

class RequestWorker : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_common.SetString(kCommPropSection, kRecvWaitTimeKey, "1"));
  }

  CIniFile m_common;
  CTestMailbox m_mailbox;
};

TEST_F(RequestWorker, CarriesOneRequestAtATimeUntilItsOutcomeIsTaken) {
  CScriptedLink link({"4,0,10\n"});
  CRequestWorker worker(link, m_common, m_mailbox);
  EXPECT_FALSE(worker.IsBusy());
  RequestOutcome outcome;
  short nCommand = -1;
  EXPECT_FALSE(worker.TakeOutcome(&outcome, &nCommand)) << "no run has ended";

  ASSERT_TRUE(worker.Start(KeyStateJob()));
  EXPECT_TRUE(worker.IsBusy());
  EXPECT_FALSE(worker.Start(KeyStateJob())) << "one request at a time";
  ASSERT_TRUE(m_mailbox.WaitForDone(1));
  EXPECT_EQ(link.m_strSent, "6,3,9014");
  EXPECT_EQ(m_mailbox.Calls(), (Lines{"arm 60000", "disarm", "done"}));

  // The run has ended, but the request is in progress until its owner has acted on it.
  EXPECT_TRUE(worker.IsBusy());
  EXPECT_FALSE(worker.Start(KeyStateJob()));
  ASSERT_TRUE(worker.TakeOutcome(&outcome, &nCommand));
  EXPECT_EQ(outcome.nResult, 0);
  EXPECT_STREQ(outcome.szPayload, "10\n");
  EXPECT_EQ(nCommand, kCommandKeyState);
  EXPECT_FALSE(worker.TakeOutcome(&outcome, &nCommand)) << "taken once";
  EXPECT_TRUE(worker.IsBusy());
  worker.Finish();
  EXPECT_FALSE(worker.IsBusy());

  // The next request: the script is used up, so its reply never comes.
  ASSERT_TRUE(worker.Start(KeyStateJob()));
  ASSERT_TRUE(m_mailbox.WaitForDone(2));
  ASSERT_TRUE(worker.TakeOutcome(&outcome, &nCommand));
  EXPECT_EQ(outcome.nResult, -1);
  EXPECT_EQ(link.m_strSent, "6,3,90146,3,9014");
  worker.Finish();
  EXPECT_TRUE(worker.End(0));
}

TEST_F(RequestWorker, EveryRunOfTheWorkersLifeIsOnOneThread) {
  CScriptedLink link({"4,0,10\n", "4,0,01\n", "4,0,11\n"});
  CRequestWorker worker(link, m_common, m_mailbox);
  EXPECT_TRUE(worker.End(0)) << "nothing to end before the first request";
  CRequestWorker second(link, m_common, m_mailbox);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(second.Start(KeyStateJob()));
    ASSERT_TRUE(m_mailbox.WaitForDone(i));
    RequestOutcome outcome;
    short nCommand = -1;
    ASSERT_TRUE(second.TakeOutcome(&outcome, &nCommand));
    EXPECT_EQ(outcome.nResult, 0);
    second.Finish();
  }
  const std::vector<std::thread::id> threads = m_mailbox.Threads();
  ASSERT_EQ(threads.size(), 3u);
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_EQ(threads[1], threads[0]);
  EXPECT_EQ(threads[2], threads[0]);
  EXPECT_TRUE(second.End(1000));
}

TEST_F(RequestWorker, APostOfARunsEndThatFailsIsMadeAgainUntilItGoesThrough) {
  CScriptedLink link({"4,0,10\n"});
  m_mailbox.FailPosts(3);
  CRequestWorker worker(link, m_common, m_mailbox);
  ASSERT_TRUE(worker.Start(KeyStateJob()));
  ASSERT_TRUE(m_mailbox.WaitForDone(1));
  EXPECT_TRUE(m_mailbox.WaitForFailedPosts(3));
  RequestOutcome outcome;
  short nCommand = -1;
  ASSERT_TRUE(worker.TakeOutcome(&outcome, &nCommand));
  EXPECT_EQ(outcome.nResult, 0);
  worker.Finish();
  EXPECT_TRUE(worker.End(1000));
}

TEST_F(RequestWorker, EndStopsPostingToAWindowThatIsGone) {
  CScriptedLink link({"4,0,10\n"});
  m_mailbox.FailPosts(1000000);
  CRequestWorker worker(link, m_common, m_mailbox);
  ASSERT_TRUE(worker.Start(KeyStateJob()));
  ASSERT_TRUE(m_mailbox.WaitForFailedPosts(2));
  EXPECT_TRUE(worker.End(static_cast<unsigned>(kPatience.count()) * 1000));
  EXPECT_EQ(m_mailbox.Calls(), (Lines{"arm 60000", "disarm"})) << "never told";
}

TEST_F(RequestWorker, EndsOnceTheConnectionIsClosedUnderAWaitingRun) {
  CKeyServerProcess server({"--misbehave-on", "3", "--silent"});
  ASSERT_NE(server.Port(), 0);
  std::unique_ptr<CLinkwire> pLink(CreateCLinkwire());
  PointAtLoopback(*pLink, server.Port());
  CRequestWorker worker(*pLink, m_common, m_mailbox);

  ASSERT_TRUE(worker.Start(KeyStateJob()));
  ASSERT_TRUE(server.WaitForRequests(2));
  EXPECT_EQ(server.Requests(), (Lines{"2,0,", "6,3,9014"}));
  // As the window's teardown does: the connection goes, the wait ends, the run ends.
  pLink->Disconnect();
  EXPECT_TRUE(worker.End(static_cast<unsigned>(kPatience.count()) * 1000));
  EXPECT_TRUE(m_mailbox.WaitForDone(1));
  RequestOutcome outcome;
  short nCommand = -1;
  ASSERT_TRUE(worker.TakeOutcome(&outcome, &nCommand));
  EXPECT_EQ(outcome.nResult, -1);
  EXPECT_EQ(nCommand, kCommandKeyState) << "reported under the command the run carried";
}

TEST_F(RequestWorker, TypesATextInOneRunAndReportsEachKey) {
  // The server's CapsLock is on: "a" goes with Shift, "B" without.
  CScriptedLink link({"4,0,01\n", "1,0\n", "1,0\n", "4,0,01\n"});
  CRequestWorker worker(link, m_common, m_mailbox);
  ASSERT_TRUE(worker.Start(TypingJob("aB")));
  ASSERT_TRUE(m_mailbox.WaitForDone(1));
  EXPECT_EQ(link.m_strSent, "6,3,901410,4,1041,0,08,4,42,0,0");
  EXPECT_EQ(m_mailbox.Calls(), (Lines{"arm 60000", "disarm", "keys 0/2", "arm 60000", "disarm",
                                      "keys 1/2", "arm 60000", "disarm", "keys 2/2", "done"}));
  KeySequenceOutcome outcome;
  ASSERT_TRUE(worker.TakeSequenceOutcome(&outcome));
  EXPECT_EQ(outcome.end, KeySequenceEnd::kDone);
  EXPECT_EQ(outcome.nDone, 2u);
  EXPECT_TRUE(outcome.bCapsLockOn);
  EXPECT_FALSE(worker.TakeSequenceOutcome(&outcome)) << "taken once";
  EXPECT_TRUE(worker.IsBusy());
  worker.Finish();

  // The same thread then carries a single request again.
  ASSERT_TRUE(worker.Start(KeyStateJob()));
  ASSERT_TRUE(m_mailbox.WaitForDone(2));
  RequestOutcome request;
  short nCommand = kCommandNone;
  ASSERT_TRUE(worker.TakeOutcome(&request, &nCommand));
  EXPECT_EQ(nCommand, kCommandKeyState);
  EXPECT_EQ(request.nResult, 0);
  EXPECT_EQ(m_mailbox.Threads()[1], m_mailbox.Threads()[0]);
  worker.Finish();
  EXPECT_TRUE(worker.End(1000));
}

TEST_F(RequestWorker, CancelStopsATextAfterTheKeyInFlight) {
  // Key presses are answered late, so that the cancel comes while the first is in flight.
  CKeyServerProcess server({"--misbehave-on", "4", "--delay-ms", "2000"});
  ASSERT_NE(server.Port(), 0);
  std::unique_ptr<CLinkwire> pLink(CreateCLinkwire());
  PointAtLoopback(*pLink, server.Port());
  CRequestWorker worker(*pLink, m_common, m_mailbox);

  ASSERT_TRUE(worker.Start(TypingJob("abcdef")));
  ASSERT_TRUE(server.WaitForRequests(3));
  worker.Cancel();
  ASSERT_TRUE(m_mailbox.WaitForDone(1));
  KeySequenceOutcome outcome;
  ASSERT_TRUE(worker.TakeSequenceOutcome(&outcome));
  EXPECT_EQ(outcome.end, KeySequenceEnd::kCancelled);
  EXPECT_EQ(outcome.nDone, 1u);
  EXPECT_EQ(outcome.nTotal, 6u);
  EXPECT_EQ(server.Requests(), (Lines{"2,0,", "6,3,9014", "8,4,41,0,0"}));
  worker.Finish();

  // A cancel belongs to its run: the next text goes whole.
  ASSERT_TRUE(worker.Start(TypingJob("z")));
  ASSERT_TRUE(m_mailbox.WaitForDone(2));
  ASSERT_TRUE(worker.TakeSequenceOutcome(&outcome));
  EXPECT_EQ(outcome.end, KeySequenceEnd::kDone);
  worker.Finish();
  pLink->Disconnect();
  EXPECT_TRUE(worker.End(1000));
}

// A link whose replies wait until the test lets them go.
class CHeldLink : public CScriptedLink {
 public:
  int Receive(char* pBuffer, const int& nCapacity) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bReceiving = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_bReleased; });
    return CScriptedLink::Receive(pBuffer, nCapacity);
  }
  // Waits until a run waits for its reply.
  void WaitReceiving() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_bReceiving; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bReleased = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bReceiving = false;
  bool m_bReleased = false;
};

TEST_F(RequestWorker, EndGivesUpOnARunThatDoesNotEndInTime) {
  CHeldLink link;
  CRequestWorker worker(link, m_common, m_mailbox);
  ASSERT_TRUE(worker.Start(KeyStateJob()));
  link.WaitReceiving();
  EXPECT_FALSE(worker.End(100));
  // Left to itself, the run still ends and reports.
  link.Release();
  EXPECT_TRUE(m_mailbox.WaitForDone(1));
}

}  // namespace
