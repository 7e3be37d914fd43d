// Jobs run side by side on a few threads: job i for every i below nJobs, started in order
// of i as threads come free, on at most nAtOnce threads at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

class CParallelRuns {
 public:
  CParallelRuns(std::size_t nJobs, std::size_t nAtOnce, std::function<void(std::size_t)> job);
  // Waits for every job to end.
  ~CParallelRuns();
  CParallelRuns(const CParallelRuns&) = delete;
  CParallelRuns& operator=(const CParallelRuns&) = delete;

 private:
  void TakeJobs();

  const std::size_t m_nJobs;
  const std::function<void(std::size_t)> m_job;
  std::atomic<std::size_t> m_nNext{0};
  std::vector<std::thread> m_threads;  // last: started once everything above is set
};
