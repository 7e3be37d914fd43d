/*
 * Hands each of the worker's reports to the window as a posted message. Open and Close set the
 * target window under the same mutex that every post holds, so a post made after Close is dropped.
 */
#include "app/WindowMailbox.h"

void CWindowMailbox::Open(HWND hWnd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_hWnd = hWnd;
}

void CWindowMailbox::Close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_hWnd = nullptr;
}

bool CWindowMailbox::PostRequestDone() { return Post(kMsgRequestDone, 0); }

void CWindowMailbox::ArmReceiveDeadline(unsigned nMilliseconds) {
  Post(kMsgArmDeadline, nMilliseconds);
}

void CWindowMailbox::DisarmReceiveDeadline() { Post(kMsgDisarmDeadline, 0); }

void CWindowMailbox::PostKeysDone(std::size_t nDone, std::size_t nTotal) {
  Post(kMsgKeysDone, nDone, static_cast<LPARAM>(nTotal));
}

bool CWindowMailbox::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  // Under the lock, so that a post never reaches a window that Close has let go.
  std::lock_guard<std::mutex> lock(m_mutex);
  // False both when no window is held and when PostMessageA fails.
  return m_hWnd != nullptr && ::PostMessageA(m_hWnd, message, wParam, lParam);
}
