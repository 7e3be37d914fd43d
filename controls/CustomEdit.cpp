/*
 * Filters typed characters and gives the edit box its focus colours and its own painting. Each
 * WM_CHAR goes through Accepts, which applies the owner's flags and remembers a refused lead byte
 * across two messages. Accepted characters reach the edit control's default handling. On entry,
 * focus changes save m_crBack and m_crText and switch the box to black on white; on exit they
 * restore the saved pair. WM_PAINT is handed to PaintFaceAndCaption, and FillFace and DrawCaption
 * draw with the current colours.
 */
#include "controls/CustomEdit.h"

#include "controls/ControlLook.h"

namespace {

// The character classes of the C locale; no code from 0x80 up belongs to any of them.
bool IsUpper(UINT c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(UINT c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(UINT c) { return c >= '0' && c <= '9'; }
bool IsSpace(UINT c) { return (c >= 0x09 && c <= 0x0D) || c == ' '; }
bool IsControl(UINT c) { return c <= 0x1F || c == 0x7F; }
// Trail bytes of the double-byte code pages start at 0x40; the editing keys that may
// follow a lone lead byte (backspace, the clipboard shortcuts) lie below.
bool CanBeTrailByte(UINT c) { return c >= 0x40 && c != 0x7F; }

const COLORREF kFocusBack = RGB(255, 255, 255);
const COLORREF kFocusText = RGB(0, 0, 0);

}  // namespace

BEGIN_MESSAGE_MAP(CCustomEdit, CEdit)
ON_MESSAGE_VOID(WM_PAINT, OnPaint)
ON_MESSAGE(WM_CHAR, OnChar)
ON_MESSAGE(WM_SETFOCUS, OnSetFocus)
ON_MESSAGE(WM_KILLFOCUS, OnKillFocus)
END_MESSAGE_MAP()

void CCustomEdit::FillFace(CDC* pDC, CRect rect) { FillSolidFace(pDC, rect, m_crBack); }

void CCustomEdit::DrawCaption(CDC* pDC, CRect rect) {
  // The password style is read from the window on each draw, so a style change after creation is
  // followed.
  const bool bPassword = (::GetWindowLongA(m_hWnd, GWL_STYLE) & ES_PASSWORD) != 0;
  DrawWindowCaption(*this, pDC, rect, m_crText, DT_VCENTER, bPassword);
}

void CCustomEdit::OnPaint() { PaintFaceAndCaption(*this); }

bool CCustomEdit::Accepts(UINT c) {
  // A pending drop applies only to the very next character, whatever the filter says. A character
  // that cannot be a trail byte clears the flag and then goes through the usual checks.
  if (m_bDropTrailByte) {
    m_bDropTrailByte = false;
    if (CanBeTrailByte(c)) return false;
  }
  if (m_nFilterMode == 0 || !m_bFilterOn || m_bAcceptAll) return true;
  // Only the low byte is tested against the code page's lead bytes. With the filter off, lead
  // bytes are never refused and m_bDropTrailByte stays false.
  if (::IsDBCSLeadByte(static_cast<BYTE>(c & 0xFF))) {
    m_bDropTrailByte = true;
    return false;
  }
  if (!m_bAllowUpper && IsUpper(c)) return false;
  if (!m_bAllowLower && IsLower(c)) return false;
  if (!m_bAllowSpace && IsSpace(c)) return false;
  // With m_bAlnumOnly set, an allowed space passes only if it is also a control code: tab (0x09)
  // passes and ' ' (0x20) does not. Backspace (0x08) passes as a control code.
  if (m_bAlnumOnly) return IsUpper(c) || IsLower(c) || IsDigit(c) || IsControl(c);
  return true;
}

LRESULT CCustomEdit::OnChar(WPARAM wParam, LPARAM lParam) {
  // A refused character is dropped without a sound.
  if (!Accepts(static_cast<UINT>(wParam))) return 0;
  return DefWindowProc(WM_CHAR, wParam, lParam);
}

void CCustomEdit::Repaint() {
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CCustomEdit::OnSetFocus(WPARAM wParam, LPARAM lParam) {
  LRESULT result = DefWindowProc(WM_SETFOCUS, wParam, lParam);
  // The colours are saved even when they already equal the focus colours, so OnKillFocus restores
  // exactly the pair in effect at this moment.
  m_crSavedBack = m_crBack;
  if (m_crBack != kFocusBack) {
    m_crBack = kFocusBack;
    Repaint();
  }
  m_crSavedText = m_crText;
  if (m_crText != kFocusText) {
    m_crText = kFocusText;
    Repaint();
  }
  return result;
}

LRESULT CCustomEdit::OnKillFocus(WPARAM wParam, LPARAM lParam) {
  LRESULT result = DefWindowProc(WM_KILLFOCUS, wParam, lParam);
  if (m_crBack != m_crSavedBack) {
    m_crBack = m_crSavedBack;
    Repaint();
  }
  if (m_crText != m_crSavedText) {
    m_crText = m_crSavedText;
    Repaint();
  }
  if (m_hWnd != nullptr) {
    // Leaving the box drops any selection and scrolls the caret into view; this is skipped when
    // there is no window.
    SetSel(-1, -1);
    SendMessage(EM_SCROLLCARET);
  }
  return result;
}
