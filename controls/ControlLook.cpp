/*
 * Builds and applies the fonts of the self-painting controls and draws their faces and captions.
 * ApplyFontSpec changes rLogFont in place, so each call starts from the last spec given, and it
 * measures the display only when the window already exists.
 */
#include "controls/ControlLook.h"

LOGFONTA DefaultControlLogFont() {
  LOGFONTA lf = {};
  lf.lfHeight = 14;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  ::lstrcpynA(lf.lfFaceName, "ＭＳ ゴシック", LF_FACESIZE);
  return lf;
}

void ApplyFontSpec(CWnd& wnd, LOGFONTA& rLogFont, CFont& rFont, int nPoints, LONG nWeight,
                   BOOL bUnderline, LPCSTR pszFace) {
  if (wnd.m_hWnd != nullptr) {
    CClientDC dc(wnd.m_hWnd);
    // A negative height asks for the character height in pixels; at 96 pixels per inch, 10 points
    // gives -MulDiv(10, 96, 72) = -13. With no window, the earlier height stays.
    rLogFont.lfHeight = -::MulDiv(nPoints, dc.GetDeviceCaps(LOGPIXELSY), 72);
  }
  rLogFont.lfWeight = nWeight;
  rLogFont.lfUnderline = bUnderline ? TRUE : FALSE;
  // A longer face name is cut to the field, never written past it.
  ::lstrcpynA(rLogFont.lfFaceName, pszFace, LF_FACESIZE);
  rFont.CreateFontIndirect(&rLogFont);
  if (wnd.m_hWnd != nullptr) {
    wnd.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(rFont.GetSafeHandle()), TRUE);
  }
}

void FillSolidFace(CDC* pDC, const RECT& rect, COLORREF cr) {
  CBrush brush;
  brush.CreateSolidBrush(cr);
  CPen pen;
  pen.CreatePen(PS_SOLID, 0, cr);
  HGDIOBJ oldBrush = pDC->SelectObject(brush);
  HGDIOBJ oldPen = pDC->SelectObject(pen);
  pDC->Rectangle(&rect);
  pDC->SelectObject(oldPen);
  pDC->SelectObject(oldBrush);
}

std::string GetWindowTextString(const CWnd& wnd) {
  std::string text(static_cast<size_t>(wnd.GetWindowTextLength()) + 1, '\0');
  int copied = wnd.GetWindowText(text.data(), static_cast<int>(text.size()));
  // A failed or empty read leaves an empty string, and the extra slot for the NUL is dropped.
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return text;
}

void DrawWindowCaption(const CWnd& wnd, CDC* pDC, CRect rect, COLORREF cr, UINT nFormat,
                       bool bMasked) {
  // Keeps the text one pixel off each edge of the rectangle.
  rect.DeflateRect(1, 1);
  HGDIOBJ oldFont = pDC->SelectObject(wnd.GetFont());
  pDC->SetTextColor(cr);
  if (bMasked) {
    // Counted in characters, as the edit control counts them: a double-byte character
    // gets one mask character too.
    const int nLength = ::GetWindowTextLengthW(wnd.m_hWnd);
    std::wstring strText(static_cast<size_t>(nLength) + 1, L'\0');
    const int nChars = ::GetWindowTextW(wnd.m_hWnd, &strText[0], nLength + 1);
    const wchar_t chMask =
        static_cast<wchar_t>(::SendMessageW(wnd.m_hWnd, EM_GETPASSWORDCHAR, 0, 0));
    // Sized by the characters actually copied, which can be fewer than the length asked first.
    const std::wstring strMask(static_cast<size_t>(nChars > 0 ? nChars : 0), chMask);
    ::DrawTextW(*pDC, strMask.c_str(), -1, &rect, nFormat);
  } else {
    const std::string text = GetWindowTextString(wnd);
    pDC->DrawText(text.c_str(), &rect, nFormat);
  }
  if (oldFont != nullptr) pDC->SelectObject(oldFont);
}
