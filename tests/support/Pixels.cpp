#include "tests/support/Pixels.h"

namespace {

const DWORD kPaintWaitMs = 15000;

// The client area of hWnd copied from hdcSource at its origin (x, y).
Image Copy(HWND hWnd, HDC hdcSource, int x, int y) {
  RECT rc;
  ::GetClientRect(hWnd, &rc);
  CBitmapDC bitmap(rc.right, rc.bottom);
  ::BitBlt(bitmap.m_hDC, 0, 0, rc.right, rc.bottom, hdcSource, x, y, SRCCOPY);
  return bitmap.Read();
}

// Whether hTop or any window inside it has something left to paint.
bool NeedsPaint(HWND hTop) {
  if (::GetUpdateRect(hTop, nullptr, FALSE)) return true;
  bool bNeeds = false;
  ::EnumChildWindows(
      hTop,
      [](HWND hChild, LPARAM lParam) -> BOOL {
        if (!::GetUpdateRect(hChild, nullptr, FALSE)) return TRUE;
        *reinterpret_cast<bool*>(lParam) = true;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&bNeeds));
  return bNeeds;
}

// A message to the window's thread and its answer: the thread was between two messages.
bool RoundTrip(HWND hWnd) {
  DWORD_PTR nResult = 0;
  return ::SendMessageTimeoutA(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, kPaintWaitMs, &nResult) != 0;
}

}  // namespace

bool WaitUntilPainted(HWND hWnd) {
  HWND hTop = ::GetAncestor(hWnd, GA_ROOT);
  if (::GetWindowThreadProcessId(hTop, nullptr) == ::GetCurrentThreadId()) {
    return ::RedrawWindow(hTop, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN) != FALSE;
  }
  // Nothing left to paint, then a message taken: a paint that had begun has ended.
  const DWORD nStart = ::GetTickCount();
  while (NeedsPaint(hTop) || !RoundTrip(hTop) || NeedsPaint(hTop)) {
    if (::GetTickCount() - nStart > kPaintWaitMs) return false;
    ::Sleep(20);
  }
  return true;
}

bool Image::Contains(COLORREF cr, int nMargin) const {
  for (int y = nMargin; y < height - nMargin; ++y) {
    for (int x = nMargin; x < width - nMargin; ++x) {
      if (At(x, y) == cr) return true;
    }
  }
  return false;
}

CBitmapDC::CBitmapDC(int width, int height) : m_width(width), m_height(height) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  m_hBitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &m_pBits, nullptr, 0);
  m_hDC = ::CreateCompatibleDC(nullptr);
  m_hOld = ::SelectObject(m_hDC, m_hBitmap);
}

CBitmapDC::~CBitmapDC() {
  ::SelectObject(m_hDC, m_hOld);
  ::DeleteDC(m_hDC);
  ::DeleteObject(m_hBitmap);
}

Image CBitmapDC::Read() const {
  ::GdiFlush();
  Image image{m_width, m_height, {}};
  const DWORD* bits = static_cast<const DWORD*>(m_pBits);
  for (int i = 0; i < m_width * m_height; ++i) {
    DWORD p = bits[i];
    image.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
  }
  return image;
}

Image CaptureWindow(HWND hWnd) {
  HDC hdc = ::GetDC(hWnd);
  Image image = Copy(hWnd, hdc, 0, 0);
  ::ReleaseDC(hWnd, hdc);
  return image;
}

Image CaptureScreen(HWND hWnd) {
  // Another process's painting reaches the screen when its thread next waits for a
  // message: a second message gives it that chance before the copy.
  WaitUntilPainted(hWnd);
  RoundTrip(hWnd);
  POINT origin = {0, 0};
  ::ClientToScreen(hWnd, &origin);
  HDC hdc = ::GetDC(nullptr);
  Image image = Copy(hWnd, hdc, origin.x, origin.y);
  ::ReleaseDC(nullptr, hdc);
  return image;
}
