// A dialog run in the test's own process on a thread of its own, as the program's window
// thread runs it, while the test's thread acts as the user: real keys and clicks, and
// window messages to read what the dialog shows. The test's thread touches only windows;
// the dialog object is read once the run has ended.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/Dialog.h"
#include "tests/support/Pixels.h"

class CDialogRun {
 public:
  static constexpr DWORD kWaitMs = 15000;

  // Starts the dialog and waits for its window.
  explicit CDialogRun(CDialog& dlg);
  // Ends a dialog still open (with Cancel) and waits for its thread.
  ~CDialogRun();
  CDialogRun(const CDialogRun&) = delete;
  CDialogRun& operator=(const CDialogRun&) = delete;

  HWND Window() const { return m_hWnd; }
  HWND Item(int nId) const { return ::GetDlgItem(m_hWnd, nId); }
  // Waits for the dialog to end; its result, or -2 when it did not end in time.
  INT_PTR Result();
  bool Ended() const { return m_bEnded; }
  // The window of the dialog's thread that has the keyboard focus.
  HWND Focus() const;
  // Waits until the item has the focus; false when it did not get it in time or the
  // dialog has ended.
  bool WaitForFocus(int nId) const;

  // Another top-level dialog window of the dialog's thread (a message box, the folder
  // browser), or null after the time limit.
  HWND WaitForOtherDialog() const;
  // A message box of the dialog's thread: its text, caption and whether it shows the
  // error icon and is owned by the dialog. Null window when none came.
  struct MessageBoxSeen {
    HWND hWnd = nullptr;
    std::string text;
    std::string caption;
    bool errorIcon = false;
    bool ownedByDialog = false;
  };
  MessageBoxSeen WaitForMessageBox() const;

  // Real input: the dialog is brought to the front first.
  void PressKey(WORD vk) const;
  // vk pressed with Ctrl held (Ctrl+V pastes).
  void PressWithCtrl(WORD vk) const;
  void Type(const char* pszText) const;
  // nClicks quick clicks: the second of two reaches the control as a double click.
  void Click(int nId, int nClicks = 1) const;

 private:
  std::vector<HWND> ThreadDialogs() const;
  void BringToFront() const;

  std::thread m_thread;
  std::atomic<DWORD> m_nThreadId{0};
  std::atomic<bool> m_bEnded{false};
  INT_PTR m_nResult = -2;
  HWND m_hWnd = nullptr;
};

// What a window shows, read from the test's thread.
std::string TextOf(HWND hWnd);
// Polls until the condition holds; false after the time limit.
template <class Condition>
bool WaitFor(Condition condition, DWORD nTimeoutMs = CDialogRun::kWaitMs) {
  const DWORD nStart = ::GetTickCount();
  while (!condition()) {
    if (::GetTickCount() - nStart > nTimeoutMs) return false;
    ::Sleep(20);
  }
  return true;
}
// The client area as the window paints itself now, once its dialog has painted all it had
// to.
Image Repainted(HWND hWnd);
