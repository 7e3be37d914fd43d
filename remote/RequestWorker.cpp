#include "remote/RequestWorker.h"

#include <chrono>
#include <system_error>

namespace {

// How often a post of a run's end that failed is made again.
const std::chrono::milliseconds kRepostInterval(50);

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
    Run(job, &outcome);
    lock.lock();
    m_outcome = outcome;
    m_nReportedCommand = outcome.ReportedCommand(job.request.nCommand);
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

void CRequestWorker::Run(const WorkerJob& job, RequestOutcome* pOutcome) {
  switch (job.kind) {
    case WorkerJob::Kind::kRequest:
      RunRequest(job.request, m_link, m_common, m_mailbox, pOutcome);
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

void CRequestWorker::Finish() { m_bBusy = false; }

bool CRequestWorker::End(unsigned nWaitMs) {
  if (!m_thread.joinable()) return true;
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
