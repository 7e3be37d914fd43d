// Thin owners of GDI objects and device contexts; each frees what it holds.
#pragma once

#include <windows.h>

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
  // Copies the four coordinates, so a RECT from a system call can be passed wherever a CRect is
  // expected.
  CRect(const RECT& rc) : RECT(rc) {}  // NOLINT(google-explicit-constructor): a RECT is a CRect
  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  // Negative amounts make InflateRect shrink each side: DeflateRect(2, 1) on (0, 0, 10, 10) gives
  // (2, 1, 8, 9).
  void DeflateRect(LONG x, LONG y) { ::InflateRect(this, -x, -y); }
  void OffsetRect(LONG x, LONG y) { ::OffsetRect(this, x, y); }
};

// A GDI object (brush, pen, font) owned by the C++ object.
template <class Handle>
class CGdiObject {
 public:
  CGdiObject() = default;
  // Copying is deleted so that two wrappers never delete the same handle.
  ~CGdiObject() { DeleteObject(); }
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  Handle GetSafeHandle() const { return m_hObject; }
  // Lets the wrapper go straight into calls that take the raw handle, while the wrapper keeps
  // ownership.
  operator Handle() const { return m_hObject; }
  // The handle is cleared even when the deletion fails, so the destructor never deletes it twice;
  // FALSE when nothing was held.
  BOOL DeleteObject() {
    if (m_hObject == nullptr) return FALSE;
    BOOL done = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return done;
  }

 protected:
  BOOL Attach(Handle h) {
    // The previous object is freed first, so calling SetBackgroundColor again leaks no brush; a
    // failed creation leaves the wrapper empty.
    DeleteObject();
    m_hObject = h;
    return h != nullptr;
  }
  Handle m_hObject = nullptr;
};

class CBrush : public CGdiObject<HBRUSH> {
 public:
  BOOL CreateSolidBrush(COLORREF cr) { return Attach(::CreateSolidBrush(cr)); }
};

class CPen : public CGdiObject<HPEN> {
 public:
  BOOL CreatePen(int nStyle, int nWidth, COLORREF cr) {
    return Attach(::CreatePen(nStyle, nWidth, cr));
  }
};

class CFont : public CGdiObject<HFONT> {
 public:
  BOOL CreateFontIndirect(const LOGFONTA* pLogFont) {
    return Attach(::CreateFontIndirectA(pLogFont));
  }
};

// A device context that someone else owns (the one in a DRAWITEMSTRUCT, say).
class CDC {
 public:
  // No destructor releases hDC, so whoever owns the context must keep it valid while this object
  // uses it.
  explicit CDC(HDC hDC = nullptr) : m_hDC(hDC) {}
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }

  HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  COLORREF SetTextColor(COLORREF cr) { return ::SetTextColor(m_hDC, cr); }
  int DrawText(const char* text, RECT* rect, UINT format) {
    return ::DrawTextA(m_hDC, text, -1, rect, format);
  }
  BOOL FillRect(const RECT* rect, HBRUSH brush) { return ::FillRect(m_hDC, rect, brush); }
  BOOL Rectangle(const RECT* rect) {
    return ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
  }
  BOOL DrawEdge(RECT* rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
  BOOL DrawFocusRect(const RECT* rect) { return ::DrawFocusRect(m_hDC, rect); }
  BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

 protected:
  HDC m_hDC;
};

// The device context of a WM_PAINT: BeginPaint to EndPaint.
class CPaintDC : public CDC {
 public:
  // BeginPaint fills m_ps with the area to repaint and validates it; the destructor's EndPaint
  // pairs with it, so one object spans one WM_PAINT.
  explicit CPaintDC(HWND hWnd) : m_hWnd(hWnd) { m_hDC = ::BeginPaint(hWnd, &m_ps); }
  ~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }
  PAINTSTRUCT m_ps;

 private:
  HWND m_hWnd;
};

// A window's display device context: GetDC to ReleaseDC.
class CClientDC : public CDC {
 public:
  // The window handle is kept because ReleaseDC needs the same window that GetDC was given.
  explicit CClientDC(HWND hWnd) : m_hWnd(hWnd) { m_hDC = ::GetDC(hWnd); }
  ~CClientDC() { ::ReleaseDC(m_hWnd, m_hDC); }

 private:
  HWND m_hWnd;
};
