/*
 * Keeps the static's face colour, caption colour and DrawText format, and repaints it when one
 * changes. Each setter compares, stores and invalidates through Repaint, which does nothing before
 * the window exists. SetFontSpec instead hands the log font and font to ApplyFontSpec without
 * comparing. WM_PAINT goes to PaintFaceAndCaption.
 */
#include "controls/CustomStatic.h"

#include "controls/ControlLook.h"

BEGIN_MESSAGE_MAP(CCustomStatic, CStatic)
ON_MESSAGE_VOID(WM_PAINT, OnPaint)
END_MESSAGE_MAP()

CCustomStatic::CCustomStatic() : m_logFont(DefaultControlLogFont()) {
  m_font.CreateFontIndirect(&m_logFont);
}

void CCustomStatic::Repaint() {
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CCustomStatic::SetBackColor(COLORREF cr) {
  // Comparing first keeps a repeated set from invalidating the control again.
  if (m_crBack == cr) return;
  m_crBack = cr;
  Repaint();
}

void CCustomStatic::SetTextColor(COLORREF cr) {
  if (m_crText == cr) return;
  m_crText = cr;
  Repaint();
}

void CCustomStatic::SetFormat(UINT nFormat) {
  if (m_nFormat == nFormat) return;
  m_nFormat = nFormat;
  Repaint();
}

void CCustomStatic::SetFontSpec(int nPoints, LONG nWeight, BOOL bUnderline, LPCSTR pszFace) {
  ApplyFontSpec(*this, m_logFont, m_font, nPoints, nWeight, bUnderline, pszFace);
}

void CCustomStatic::FillFace(CDC* pDC, CRect rect) { FillSolidFace(pDC, rect, m_crBack); }

void CCustomStatic::DrawCaption(CDC* pDC, CRect rect) {
  DrawWindowCaption(*this, pDC, rect, m_crText, m_nFormat | DT_VCENTER);
}

void CCustomStatic::OnPaint() { PaintFaceAndCaption(*this); }
