// The receive deadline of a program without a window: a thread of its own, started once,
// calls a function (which closes the connection, ending the waiting read) when a reply has
// not come in time. Arming and disarming for each request costs a lock, not a thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CReceiveDeadline {
 public:
  // onExpiry runs on the deadline's thread, once for each armed wait that expires.
  explicit CReceiveDeadline(std::function<void()> onExpiry);
  // Ends the thread; an expiry still running is waited for.
  ~CReceiveDeadline();
  CReceiveDeadline(const CReceiveDeadline&) = delete;
  CReceiveDeadline& operator=(const CReceiveDeadline&) = delete;

  void Arm(unsigned nMilliseconds);
  void Disarm();
  // Whether an armed wait has expired since the object was made.
  bool HasExpired();

 private:
  typedef std::chrono::steady_clock Clock;

  void Watch();

  std::function<void()> m_onExpiry;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_bArmed = false;
  bool m_bExpired = false;
  bool m_bStopping = false;
  Clock::time_point m_deadline;
  // When the thread will look next without being woken: the deadline it sleeps towards,
  // or the end of time while nothing is armed.
  Clock::time_point m_nextLook = Clock::time_point::max();
  std::thread m_thread;  // last: starts once everything above is set
};
