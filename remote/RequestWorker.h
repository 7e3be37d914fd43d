// The request worker: carries one request at a time to the server on a thread of its own,
// so that the window's thread never waits for the network. The thread is made with the
// first request and lives until the worker ends with its window; each request is handed to
// it as a job. The window learns through a mailbox that a run has ended; it then takes the
// outcome and acts on it on its own thread. No window code: the mailbox is the window's.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "linkwire/Linkwire.h"
#include "remote/KeySequenceRun.h"
#include "remote/RequestRun.h"
#include "settings/IniFile.h"

// Where a run reports to its window, from the worker's thread: the receive deadline while
// it waits for a reply, and the end of the run. The window must learn of every end: a post
// of it that fails is made again until it goes through or the worker ends.
class CWorkerMailbox {
 public:
  virtual ~CWorkerMailbox() = default;
  // The run's request is sent: close the connection if no reply has been read within this
  // many milliseconds.
  virtual void ArmReceiveDeadline(unsigned nMilliseconds) = 0;
  // Reading the reply has ended.
  virtual void DisarmReceiveDeadline() = 0;
  // The run has ended and its outcome waits in the worker; false when the window cannot
  // be told.
  virtual bool PostRequestDone() = 0;
  // nDone of nTotal key combinations of a key sequence have arrived; the run's outcome
  // tells the last count, so a progress report that cannot be posted is simply lost.
  virtual void PostKeysDone(std::size_t nDone, std::size_t nTotal) = 0;
};

// What one run of the worker carries.
struct WorkerJob {
  enum class Kind {
    kRequest,      // the pending request, after connecting and authenticating if need be
    kKeySequence,  // key presses over one connection (a text typed), in one run
  };
  Kind kind = Kind::kRequest;
  RequestJob request;
  KeySequenceJob sequence;
};

class CRequestWorker {
 public:
  // The runs go over link, read common and report to mailbox; all three outlive the worker.
  CRequestWorker(CLinkwire& link, CIniFile& common, CWorkerMailbox& mailbox);
  // Waits for a run still going, then ends the thread: the owner ends the run first (End).
  ~CRequestWorker();
  CRequestWorker(const CRequestWorker&) = delete;
  CRequestWorker& operator=(const CRequestWorker&) = delete;

  // The rest is for the owner's thread only.

  // A request is in progress: from Start until Finish, whether or not its run has ended.
  bool IsBusy() const { return m_bBusy; }
  // Hands job to the worker's thread; false, and nothing started, while busy or when no
  // thread can be made.
  bool Start(const WorkerJob& job);
  // Copies the outcome of the ended run into *pOutcome and the command it is reported
  // under into *pCommand (RequestOutcome::ReportedCommand of the command the run carried);
  // false when no ended run waits.
  bool TakeOutcome(RequestOutcome* pOutcome, short* pCommand);
  // The same for a run of the key-sequence kind.
  bool TakeSequenceOutcome(KeySequenceOutcome* pOutcome);
  // Asks the run in progress to send nothing more: a key sequence stops after the key in
  // flight, a request not yet sent is not sent.
  void Cancel() { m_bCancel = true; }
  // The owner has taken the request's outcome: another request may start.
  void Finish();
  // Teardown, once the connection is closed under a run that waits for a reply: gives a
  // run still going nWaitMs to end, then ends the thread. False when the run did not end;
  // the thread is then left to the end of the process, which the owner brings about at
  // once.
  bool End(unsigned nWaitMs);

 private:
  // The worker's thread: runs each job it is handed until it is told to quit.
  void Serve();
  void Run(const WorkerJob& job, RequestOutcome* pOutcome, KeySequenceOutcome* pSequence);

  CLinkwire& m_link;
  CIniFile& m_common;
  CWorkerMailbox& m_mailbox;
  bool m_bBusy = false;
  std::thread m_thread;
  // Set by Cancel (and End), read by the run before it sends a request.
  std::atomic<bool> m_bCancel{false};

  // Shared with the thread.
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bJobWaits = false;  // m_job is handed over and not yet taken by the thread
  bool m_bRunning = false;   // from Start until the run has ended
  bool m_bOutcomeWaits = false;
  bool m_bQuit = false;
  WorkerJob m_job;
  RequestOutcome m_outcome;
  short m_nReportedCommand = kCommandNone;
  KeySequenceOutcome m_sequenceOutcome;
};
