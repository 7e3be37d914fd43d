#include "tests/support/Pixels.h"

namespace {

// The client area of hWnd copied from hdcSource at its origin (x, y).
Image Copy(HWND hWnd, HDC hdcSource, int x, int y) {
  RECT rc;
  ::GetClientRect(hWnd, &rc);
  CBitmapDC bitmap(rc.right, rc.bottom);
  ::BitBlt(bitmap.m_hDC, 0, 0, rc.right, rc.bottom, hdcSource, x, y, SRCCOPY);
  return bitmap.Read();
}

}  // namespace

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
  POINT origin = {0, 0};
  ::ClientToScreen(hWnd, &origin);
  HDC hdc = ::GetDC(nullptr);
  Image image = Copy(hWnd, hdc, origin.x, origin.y);
  ::ReleaseDC(nullptr, hdc);
  return image;
}
