// The request worker: carries one request at a time to the server on a thread of its own,
// so that the window's thread never waits for the network. The window starts each request
// and learns through a mailbox that the run has ended; it then takes the outcome and acts
// on it on its own thread. No window code: the mailbox is the window's.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "linkwire/Linkwire.h"
#include "remote/RequestRun.h"
#include "settings/IniFile.h"

// Where a run reports to its window, from the worker's thread: the receive deadline while
// it waits for a reply, and the end of the run.
class CWorkerMailbox : public CRequestSink {
 public:
  // The run has ended and its outcome waits in the worker; false when the window cannot
  // be told.
  virtual bool PostRequestDone() = 0;
};

class CRequestWorker {
 public:
  // The runs go over link, read common and report to mailbox; all three outlive the worker.
  CRequestWorker(CLinkwire& link, CIniFile& common, CWorkerMailbox& mailbox);
  // Waits for a run still going: the owner ends it first (End).
  ~CRequestWorker();
  CRequestWorker(const CRequestWorker&) = delete;
  CRequestWorker& operator=(const CRequestWorker&) = delete;

  // The rest is for the owner's thread only.

  // A request is in progress: from Start until Finish, whether or not its run has ended.
  bool IsBusy() const { return m_bBusy; }
  // Starts a run carrying job; false, and nothing started, while busy or when no thread can
  // be made.
  bool Start(const RequestJob& job);
  // Copies the outcome of the ended run into *pOutcome; false when no ended run waits.
  bool TakeOutcome(RequestOutcome* pOutcome);
  // The owner has taken the request's outcome: another request may start.
  void Finish();
  // Teardown, once the connection is closed under a run that waits for a reply: gives a
  // run still going nWaitMs to end. False when it did not; its thread is then left to the
  // end of the process, which the owner brings about at once.
  bool End(unsigned nWaitMs);

 private:
  void Run(RequestJob job);

  CLinkwire& m_link;
  CIniFile& m_common;
  CWorkerMailbox& m_mailbox;
  bool m_bBusy = false;
  std::thread m_thread;

  // Shared with the run.
  std::mutex m_mutex;
  std::condition_variable m_runEnded;
  bool m_bRunning = false;
  bool m_bOutcomeWaits = false;
  RequestOutcome m_outcome;
};
