// The push button of every window: an owner-draw button with a flat face, a raised
// frame (sunken while held down with the focus) and a centred, word-wrapped caption.
// Every click is a click: the second of two quick ones too.
#pragma once

#include "framework/Controls.h"
#include "framework/Gdi.h"

class CCustomButton : public CButton {
 public:
  CCustomButton();

  // Store only: every caller invalidates the button after setting its colours.
  void SetBackColor(COLORREF cr);
  void SetTextColor(COLORREF cr);
  void SetFontSpec(int nPoints, LONG nWeight, BOOL bUnderline, LPCSTR pszFace);

  void DrawItem(LPDRAWITEMSTRUCT pDIS) override;
  virtual void FillFace(CDC* pDC, CRect rect, const COLORREF& cr);
  virtual void DrawCaption(CDC* pDC, CRect rect, const COLORREF& cr, UINT nItemState);

  CFont m_font;
  LOGFONTA m_logFont;
  COLORREF m_crBack = RGB(192, 192, 192);
  COLORREF m_crText = RGB(0, 0, 0);
  COLORREF m_crDisabledText = RGB(128, 128, 128);

 protected:
  // The system's owner-draw button reports the second of two quick clicks as a double
  // click (BN_DOUBLECLICKED) and no click; taken as a press, it ends in BN_CLICKED.
  LRESULT OnLButtonDblClk(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};
