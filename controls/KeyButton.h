// One on-screen key: a custom static (its face is the static's painting) that carries
// what a press of the key means. The main window owns the keys and sets these fields.
#pragma once

#include "controls/CustomStatic.h"

class CKeyButton : public CCustomStatic {
 public:
  // Gives the key a meaning: its code and flags, not latched, its caption centred.
  void SetMeaning(int nVirtKey, BOOL bEnabled, BOOL bSendOnPress, BOOL bLockKey) {
    SetFormat(DT_CENTER);
    m_nVirtKey = nVirtKey;
    m_bEnabled = bEnabled;
    m_bLatched = FALSE;
    m_bSendOnPress = bSendOnPress;
    m_bLockKey = bLockKey;
  }

  // Virtual-key code that the key adds to a key-press request; 0: the key has none.
  int m_nVirtKey = 0;
  // A press of a key that is not enabled does nothing.
  BOOL m_bEnabled = TRUE;
  // Held in the pending key combination; shown with the latched look.
  BOOL m_bLatched = FALSE;
  // TRUE: a press completes the combination and sends it; FALSE: it only latches (modifiers).
  BOOL m_bSendOnPress = TRUE;
  // After its press is sent, the server's lock-key states are fetched again.
  BOOL m_bLockKey = FALSE;
  // Twin key that takes the same latched look (left Shift and Ctrl only); not owned.
  CKeyButton* m_pPartner = nullptr;
};
