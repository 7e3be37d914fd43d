/*
 * Paints the owner-draw push button and turns a double click back into a press. Construction
 * builds m_font from the default control log font, and SetFontSpec hands both to ApplyFontSpec.
 * The colour setters only store the colour. DrawItem runs for each owner-draw paint and builds the
 * face from FillFace, DrawCaption and DrawEdge, in an order set by the item state flags. FillFace
 * and DrawCaption are virtual, so a subclass changes the look there.
 */
#include "controls/CustomButton.h"

#include <string>

#include "controls/ControlLook.h"

BEGIN_MESSAGE_MAP(CCustomButton, CButton)
ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
END_MESSAGE_MAP()

CCustomButton::CCustomButton() : m_logFont(DefaultControlLogFont()) {
  m_font.CreateFontIndirect(&m_logFont);
}

LRESULT CCustomButton::OnLButtonDblClk(WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(WM_LBUTTONDOWN, wParam, lParam);
}

void CCustomButton::SetBackColor(COLORREF cr) { m_crBack = cr; }

void CCustomButton::SetTextColor(COLORREF cr) { m_crText = cr; }

void CCustomButton::SetFontSpec(int nPoints, LONG nWeight, BOOL bUnderline, LPCSTR pszFace) {
  ApplyFontSpec(*this, m_logFont, m_font, nPoints, nWeight, bUnderline, pszFace);
}

void CCustomButton::DrawItem(LPDRAWITEMSTRUCT pDIS) {
  CDC dc(pDIS->hDC);
  UINT nState = pDIS->itemState;
  CRect rcFrame(pDIS->rcItem);
  CRect rcCaption(pDIS->rcItem);
  CRect rcFocus(pDIS->rcItem);
  // The focus rectangle sits 4 pixels inside each side, clear of the 2-pixel edge that DrawEdge
  // draws.
  rcFocus.DeflateRect(4, 4);

  FillFace(&dc, rcFrame, m_crBack);
  DrawCaption(&dc, rcCaption, m_crText, nState);
  dc.DrawEdge(&rcFrame, EDGE_RAISED, BF_RECT);
  if (nState & ODS_FOCUS) {
    // When the button is focused and held down, the whole face is painted again over the raised
    // look. DrawCaption shifts the caption by one pixel and a sunken edge replaces the raised one.
    if (nState & ODS_SELECTED) {
      FillFace(&dc, rcFrame, m_crBack);
      DrawCaption(&dc, rcCaption, m_crText, nState);
      dc.DrawEdge(&rcFrame, EDGE_SUNKEN, BF_RECT);
    }
    dc.DrawFocusRect(&rcFocus);
  } else if (nState & ODS_DISABLED) {
    DrawCaption(&dc, rcCaption, m_crDisabledText, nState);
  }
}

void CCustomButton::FillFace(CDC* pDC, CRect rect, const COLORREF& cr) {
  CBrush brush;
  brush.CreateSolidBrush(cr);
  pDC->FillRect(&rect, brush);
}

void CCustomButton::DrawCaption(CDC* pDC, CRect rect, const COLORREF& cr, UINT nItemState) {
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  CRect rcMeasure(rect);
  rcMeasure.DeflateRect(1, 1);
  HGDIOBJ oldFont = pDC->SelectObject(GetFont());
  pDC->SetTextColor(cr);
  std::string text = GetWindowTextString(*this);
  // DT_CALCRECT only measures and draws nothing. It returns the height the word-wrapped text needs
  // at the rect's width less 2 pixels, and the rect argument is used for nothing else.
  int nTextHeight = pDC->DrawText(text.c_str(), &rcMeasure, DT_CALCRECT | DT_WORDBREAK);

  // The text block is centred vertically in the whole button, however many lines it has.
  CRect rcText;
  GetClientRect(&rcText);
  // For a 30-pixel-high client area and text 26 pixels high, the text starts 2 pixels down. Text
  // taller than the button gives a negative offset and starts above the top.
  rcText.OffsetRect(0, (rcText.Height() - nTextHeight) / 2);
  if ((nItemState & ODS_SELECTED) && (nItemState & ODS_FOCUS)) rcText.OffsetRect(1, 1);
  pDC->DrawText(text.c_str(), &rcText, DT_CENTER | DT_WORDBREAK);
  // The previous font and background mode go back into the DC, which the rest of DrawItem keeps
  // drawing with.
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
  pDC->SetBkMode(oldMode);
}
