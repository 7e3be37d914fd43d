#include "remote/RequestWorker.h"

#include <chrono>
#include <system_error>

CRequestWorker::CRequestWorker(CLinkwire& link, CIniFile& common, CWorkerMailbox& mailbox)
    : m_link(link), m_common(common), m_mailbox(mailbox) {}

CRequestWorker::~CRequestWorker() {
  if (m_thread.joinable()) m_thread.join();
}

bool CRequestWorker::Start(const RequestJob& job) {
  if (m_bBusy) return false;
  // The previous run has ended: its outcome has been taken.
  if (m_thread.joinable()) m_thread.join();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRunning = true;
    m_bOutcomeWaits = false;
  }
  try {
    m_thread = std::thread(&CRequestWorker::Run, this, job);
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRunning = false;
    return false;
  }
  m_bBusy = true;
  return true;
}

void CRequestWorker::Run(RequestJob job) {
  RequestOutcome outcome;
  RunRequest(job, m_link, m_common, m_mailbox, &outcome);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outcome = outcome;
    m_bOutcomeWaits = true;
    m_bRunning = false;
    m_runEnded.notify_all();
  }
  m_mailbox.PostRequestDone();
}

bool CRequestWorker::TakeOutcome(RequestOutcome* pOutcome) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_bOutcomeWaits) return false;
  *pOutcome = m_outcome;
  m_bOutcomeWaits = false;
  return true;
}

void CRequestWorker::Finish() { m_bBusy = false; }

bool CRequestWorker::End(unsigned nWaitMs) {
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_runEnded.wait_for(lock, std::chrono::milliseconds(nWaitMs),
                             [this] { return !m_bRunning; })) {
      m_thread.detach();
      return false;
    }
  }
  if (m_thread.joinable()) m_thread.join();
  return true;
}
