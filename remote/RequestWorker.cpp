#include "remote/RequestWorker.h"

#include <chrono>
#include <system_error>

namespace {

// How often a post of a run's end that failed is made again.
const std::chrono::milliseconds kRepostInterval(50);

// What a run asks of the worker while it goes: the receive deadline and the progress go to
// the mailbox, and the owner's cancel is read before a request is sent.
class CRunSink : public CKeySequenceSink {
 public:
  CRunSink(CWorkerMailbox& mailbox, const std::atomic<bool>& bCancel)
      : m_mailbox(mailbox), m_bCancel(bCancel) {}
  void ArmReceiveDeadline(unsigned nMilliseconds) override {
    m_mailbox.ArmReceiveDeadline(nMilliseconds);
  }
  void DisarmReceiveDeadline() override { m_mailbox.DisarmReceiveDeadline(); }
  void OnKeysDone(std::size_t nDone, std::size_t nTotal) override {
    m_mailbox.PostKeysDone(nDone, nTotal);
  }
  bool CancelRequested() override { return m_bCancel; }

 private:
  CWorkerMailbox& m_mailbox;
  const std::atomic<bool>& m_bCancel;
};

}  // namespace

CRequestWorker::CRequestWorker(CLinkwire& link, CIniFile& common, CWorkerMailbox& mailbox)
    : m_link(link), m_common(common), m_mailbox(mailbox) {}

CRequestWorker::~CRequestWorker() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bQuit = true;
    m_changed.notify_all();
  }
  m_thread.join();
}

bool CRequestWorker::Start(const WorkerJob& job) {
  if (m_bBusy) return false;
  if (!m_thread.joinable()) {
    // Made once, with the first request: a new thread costs more than a request.
    try {
      m_thread = std::thread(&CRequestWorker::Serve, this);
    } catch (const std::system_error&) {
      return false;
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_job = job;
    m_bCancel = false;
    m_bJobWaits = true;
    m_bRunning = true;
    m_bOutcomeWaits = false;
    m_changed.notify_all();
  }
  m_bBusy = true;
  return true;
}

void CRequestWorker::Serve() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_bJobWaits || m_bQuit; });
    if (m_bQuit) return;
    const WorkerJob job = m_job;
    m_bJobWaits = false;
    lock.unlock();
    RequestOutcome outcome;
    KeySequenceOutcome sequence;
    Run(job, &outcome, &sequence);
    lock.lock();
    m_outcome = outcome;
    m_nReportedCommand = outcome.ReportedCommand(job.request.nCommand);
    m_sequenceOutcome = sequence;
    m_bOutcomeWaits = true;
    m_bRunning = false;
    m_changed.notify_all();
    if (m_bQuit) {
      // End has given up on this run and may be gone: one post, then nothing of this
      // object is touched.
      CWorkerMailbox& mailbox = m_mailbox;
      lock.unlock();
      mailbox.PostRequestDone();
      return;
    }
    // Until the window has been told, or the worker is told to quit.
    for (;;) {
      lock.unlock();
      const bool bPosted = m_mailbox.PostRequestDone();
      lock.lock();
      if (bPosted || m_changed.wait_for(lock, kRepostInterval, [this] { return m_bQuit; })) break;
    }
  }
}

void CRequestWorker::Run(const WorkerJob& job, RequestOutcome* pOutcome,
                         KeySequenceOutcome* pSequence) {
  CRunSink sink(m_mailbox, m_bCancel);
  switch (job.kind) {
    case WorkerJob::Kind::kRequest:
      RunRequest(job.request, m_link, m_common, sink, pOutcome);
      break;
    case WorkerJob::Kind::kKeySequence:
      RunKeySequence(job.sequence, m_link, m_common, sink, pSequence);
      break;
  }
}

bool CRequestWorker::TakeOutcome(RequestOutcome* pOutcome, short* pCommand) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_bOutcomeWaits) return false;
  *pOutcome = m_outcome;
  *pCommand = m_nReportedCommand;
  m_bOutcomeWaits = false;
  return true;
}

bool CRequestWorker::TakeSequenceOutcome(KeySequenceOutcome* pOutcome) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_bOutcomeWaits) return false;
  *pOutcome = m_sequenceOutcome;
  m_bOutcomeWaits = false;
  return true;
}

void CRequestWorker::Finish() { m_bBusy = false; }

bool CRequestWorker::End(unsigned nWaitMs) {
  if (!m_thread.joinable()) return true;
  // A key sequence stops at its next key, whatever else ends its wait.
  m_bCancel = true;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool bEnded = m_changed.wait_for(lock, std::chrono::milliseconds(nWaitMs),
                                           [this] { return !m_bRunning; });
    m_bQuit = true;
    m_changed.notify_all();
    if (!bEnded) {
      m_thread.detach();
      return false;
    }
  }
  m_thread.join();
  return true;
}
