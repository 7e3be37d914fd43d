// Stand-ins for what taphost's server works with, so that its tests see what it does:
// keys that record each combination, a power switch that only counts, a log kept in
// memory that a test can wait on, and a clock that a test moves on.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "taphost/HostLog.h"
#include "taphost/KeyInjector.h"
#include "taphost/PowerSwitch.h"

// Every key going down and up, one record each ("+41", "-41"), and each combination as
// the codes it pressed ("10 41").
class CRecordingKeys : public CKeyInjector {
 public:
  const char* Name() const override { return "test"; }

  bool Press(const std::vector<const HostKey*>& keys) override {
    std::string strCombination;
    for (const HostKey* pKey : keys) {
      Step('+', pKey->nCode);
      if (!strCombination.empty()) strCombination += ' ';
      strCombination += Hex(pKey->nCode);
    }
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) Step('-', (*it)->nCode);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_combinations.push_back(strCombination);
    return m_bPresses;
  }

  bool ReadLocks(LockStates* pLocks) override {
    pLocks->bNumLock = m_bNumLock;
    pLocks->bCapsLock = m_bCapsLock;
    return m_bReadsLocks;
  }

  // Refuses every combination that holds this code, when one is set.
  const char* Refusal(const std::vector<const HostKey*>& keys, bool bAllowPower) const override {
    for (const HostKey* pKey : keys) {
      if (pKey->nCode == m_nRefusedCode && !bAllowPower) return "refused by the stand-in";
    }
    return nullptr;
  }

  std::vector<std::string> Combinations() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_combinations;
  }
  std::vector<std::string> Steps() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_steps;
  }

  // Set by the test while the server runs.
  std::atomic<bool> m_bNumLock{false};
  std::atomic<bool> m_bCapsLock{false};
  std::atomic<bool> m_bReadsLocks{true};
  std::atomic<bool> m_bPresses{true};
  std::atomic<int> m_nRefusedCode{-1};

 private:
  static std::string Hex(int nCode) {
    char szCode[8];
    std::snprintf(szCode, sizeof(szCode), "%02X", static_cast<unsigned>(nCode));
    return szCode;
  }
  // Lets other threads run between the steps, so that a combination that is not pressed
  // whole would show among another's.
  void Step(char chWay, int nCode) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_steps.push_back(chWay + Hex(nCode));
    }
    std::this_thread::yield();
  }

  std::mutex m_mutex;
  std::vector<std::string> m_combinations;
  std::vector<std::string> m_steps;
};

class CCountingPower : public CPowerSwitch {
 public:
  bool Switch(int nKind, std::string* pError) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_kinds.push_back(nKind);
    if (!m_bSwitches) *pError = "the stand-in refuses";
    return m_bSwitches;
  }
  // The kinds asked for so far, and forgets them.
  std::vector<int> TakeKinds() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int> kinds;
    kinds.swap(m_kinds);
    return kinds;
  }

  std::atomic<bool> m_bSwitches{true};

 private:
  std::mutex m_mutex;
  std::vector<int> m_kinds;
};

// The log's lines without their date and time.
class CMemoryLog : public CHostLog {
 public:
  CMemoryLog() : CHostLog(nullptr) {}

  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }
  // The lines that hold the text.
  std::vector<std::string> LinesWith(const std::string& strText) {
    std::vector<std::string> lines;
    for (const std::string& strLine : Lines()) {
      if (strLine.find(strText) != std::string::npos) lines.push_back(strLine);
    }
    return lines;
  }
  // Waits (a bounded time) until nCount lines hold the text; false if they do not.
  bool WaitFor(const std::string& strText, size_t nCount = 1) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [&] {
      size_t nFound = 0;
      for (const std::string& strLine : m_lines) {
        if (strLine.find(strText) != std::string::npos) ++nFound;
      }
      return nFound >= nCount;
    });
  }

 protected:
  void WriteLine(const std::string& strLine) override {
    // "yyyy/mm/dd hh:mm:ss.mmm "
    const size_t kStampSize = 24;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_lines.push_back(strLine.substr(kStampSize));
    }
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_lines;
};

// The real time plus however far the test has moved it on.
class CMovableClock {
 public:
  std::chrono::steady_clock::time_point Now() const {
    return std::chrono::steady_clock::now() + std::chrono::seconds(m_nAhead.load());
  }
  void MoveOn(std::chrono::seconds by) { m_nAhead += static_cast<long long>(by.count()); }

 private:
  std::atomic<long long> m_nAhead{0};
};
