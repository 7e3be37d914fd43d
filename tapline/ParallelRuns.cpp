#include "tapline/ParallelRuns.h"

#include <algorithm>

CParallelRuns::CParallelRuns(std::size_t nJobs, std::size_t nAtOnce,
                             std::function<void(std::size_t)> job)
    : m_nJobs(nJobs), m_job(std::move(job)) {
  const std::size_t nThreads = std::min(nJobs, nAtOnce);
  for (std::size_t i = 0; i < nThreads; ++i) m_threads.emplace_back([this] { TakeJobs(); });
}

CParallelRuns::~CParallelRuns() {
  for (std::thread& thread : m_threads) thread.join();
}

void CParallelRuns::TakeJobs() {
  for (std::size_t i = m_nNext++; i < m_nJobs; i = m_nNext++) m_job(i);
}
