// A single-line edit box that paints its own face and text and can refuse typed
// characters by class (C-locale classes; pasted text is not filtered).
#pragma once

#include "framework/Controls.h"
#include "framework/Gdi.h"

class CCustomEdit : public CEdit {
 public:
  virtual void FillFace(CDC* pDC, CRect rect);
  // Drawn from the top-left corner, whatever the control's scroll position; a password
  // box (ES_PASSWORD) draws its mask characters, never its text.
  virtual void DrawCaption(CDC* pDC, CRect rect);

  COLORREF m_crBack = RGB(255, 255, 255);
  COLORREF m_crText = RGB(0, 0, 0);
  // The colours to restore when the focus leaves; the box is black on white while it
  // has the focus.
  COLORREF m_crSavedBack = RGB(255, 255, 255);
  COLORREF m_crSavedText = RGB(0, 0, 0);
  // The filter, set by the owner after binding: mode 0 accepts everything, mode 1
  // filters by the flags below while m_bFilterOn.
  int m_nFilterMode = 0;
  BOOL m_bFilterOn = TRUE;
  BOOL m_bAllowUpper = TRUE;
  BOOL m_bAllowLower = TRUE;
  BOOL m_bAcceptAll = FALSE;
  BOOL m_bAllowSpace = FALSE;
  BOOL m_bAlnumOnly = FALSE;

 protected:
  void OnPaint();
  LRESULT OnChar(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
  LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  bool Accepts(UINT c);
  void Repaint();

  // A double-byte character arrives as two WM_CHARs; once its lead byte is refused, its
  // trail byte goes too, or the half character would type an ASCII letter.
  bool m_bDropTrailByte = false;
};
