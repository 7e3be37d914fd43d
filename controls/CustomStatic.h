// A static text that paints its whole client area in a face colour and its window text
// in a caption colour and DrawText format. Every on-screen key is one.
#pragma once

#include "framework/Controls.h"
#include "framework/Gdi.h"

class CCustomStatic : public CStatic {
 public:
  CCustomStatic();

  // Each stores a changed value and repaints the control; an unchanged value does
  // nothing. From a thread other than the window's they only store and invalidate: the
  // repaint happens on the window's thread.
  void SetBackColor(COLORREF cr);
  void SetTextColor(COLORREF cr);
  void SetFormat(UINT nFormat);
  void SetFontSpec(int nPoints, LONG nWeight, BOOL bUnderline, LPCSTR pszFace);

  virtual void FillFace(CDC* pDC, CRect rect);
  // DT_VCENTER is always added, which acts only with DT_SINGLELINE in m_nFormat.
  virtual void DrawCaption(CDC* pDC, CRect rect);

  CFont m_font;
  LOGFONTA m_logFont;
  UINT m_nFormat = 0;
  COLORREF m_crBack = RGB(192, 192, 192);
  COLORREF m_crText = RGB(0, 0, 0);

 protected:
  void OnPaint();

  DECLARE_MESSAGE_MAP()

 private:
  void Repaint();
};
