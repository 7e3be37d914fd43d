// What the self-painting controls share: their default font, the change to a font of
// a given size, the solid face and the window text drawn as a caption.
#pragma once

#include <windows.h>

#include <string>

#include "framework/Gdi.h"
#include "framework/Wnd.h"

// 14-pixel "ＭＳ ゴシック" of the Shift-JIS character set, regular weight.
LOGFONTA DefaultControlLogFont();

// Builds rFont from rLogFont with the given point size (when wnd has a window to measure
// the display's pixels per inch), weight, underline and face, and hands it to the window.
void ApplyFontSpec(CWnd& wnd, LOGFONTA& rLogFont, CFont& rFont, int nPoints, LONG nWeight,
                   BOOL bUnderline, LPCSTR pszFace);

// Fills rect, outline included, with cr through a solid brush and pen.
void FillSolidFace(CDC* pDC, const RECT& rect, COLORREF cr);

std::string GetWindowTextString(const CWnd& wnd);

// Draws wnd's text in its current font and colour cr into rect moved 1 pixel inwards.
// Masked, as a password box shows its text: one mask character (the box's password
// character) per character of the text, which itself is never drawn.
void DrawWindowCaption(const CWnd& wnd, CDC* pDC, CRect rect, COLORREF cr, UINT nFormat,
                       bool bMasked = false);

// The painting of a self-painting static or edit: on a transparent background, the face
// over the whole client area, then the caption.
template <class Control>
void PaintFaceAndCaption(Control& control) {
  CPaintDC dc(control.m_hWnd);
  int oldMode = dc.SetBkMode(TRANSPARENT);
  CRect rect;
  control.GetClientRect(&rect);
  control.FillFace(&dc, rect);
  control.DrawCaption(&dc, rect);
  dc.SetBkMode(oldMode);
}
