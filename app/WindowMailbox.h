// The request worker's way to the main window: what a run reports from the worker's thread
// arrives as messages posted to the window and is acted on by the window's thread.
#pragma once

#include <windows.h>

#include <cstddef>
#include <mutex>

#include "remote/RequestWorker.h"

class CWindowMailbox : public CWorkerMailbox {
 public:
  // The run has ended: the window takes its outcome from the worker.
  static constexpr UINT kMsgRequestDone = WM_APP + 16;
  // The receive deadline, a timer of the window: armed (wParam: milliseconds), disarmed.
  static constexpr UINT kMsgArmDeadline = WM_APP + 17;
  static constexpr UINT kMsgDisarmDeadline = WM_APP + 18;
  // Progress of a key sequence: wParam keys of lParam have arrived.
  static constexpr UINT kMsgKeysDone = WM_APP + 19;

  // Posts go to hWnd from now on.
  void Open(HWND hWnd);
  // The window is going: no post reaches it any more.
  void Close();

  bool PostRequestDone() override;
  void ArmReceiveDeadline(unsigned nMilliseconds) override;
  void DisarmReceiveDeadline() override;
  void PostKeysDone(std::size_t nDone, std::size_t nTotal) override;

 private:
  bool Post(UINT message, WPARAM wParam, LPARAM lParam = 0);

  std::mutex m_mutex;
  HWND m_hWnd = nullptr;
};
