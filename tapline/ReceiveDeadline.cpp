#include "tapline/ReceiveDeadline.h"

CReceiveDeadline::CReceiveDeadline(std::function<void()> onExpiry)
    : m_onExpiry(std::move(onExpiry)), m_thread([this] { Watch(); }) {}

CReceiveDeadline::~CReceiveDeadline() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopping = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

void CReceiveDeadline::Arm(unsigned nMilliseconds) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bArmed = true;
  m_deadline = Clock::now() + std::chrono::milliseconds(nMilliseconds);
  // A thread that will look before the deadline anyway need not be woken, which keeps
  // one request after another from costing a thread switch each.
  if (m_deadline < m_nextLook) m_wake.notify_one();
}

void CReceiveDeadline::Disarm() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bArmed = false;
}

bool CReceiveDeadline::HasExpired() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bExpired;
}

void CReceiveDeadline::Watch() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_bStopping) {
    if (m_bArmed && Clock::now() >= m_deadline) {
      m_bArmed = false;
      m_bExpired = true;
      lock.unlock();
      m_onExpiry();
      lock.lock();
      continue;
    }
    m_nextLook = m_bArmed ? m_deadline : Clock::time_point::max();
    if (m_bArmed) {
      m_wake.wait_until(lock, m_nextLook);
    } else {
      m_wake.wait(lock);
    }
  }
}
