// Pixels read back from windows and bitmaps, for tests that check what is drawn.
#pragma once

#include <windows.h>

#include <vector>

struct Image {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // row by row, top first

  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  RECT Whole() const { return RECT{0, 0, width, height}; }
  // Whether a pixel at least nMargin pixels inside the edges has the colour cr.
  bool Contains(COLORREF cr, int nMargin = 0) const;
};

// A 32-bit top-down bitmap selected into a memory device context.
class CBitmapDC {
 public:
  CBitmapDC(int width, int height);
  ~CBitmapDC();
  CBitmapDC(const CBitmapDC&) = delete;
  CBitmapDC& operator=(const CBitmapDC&) = delete;

  HDC m_hDC;

  Image Read() const;

 private:
  int m_width;
  int m_height;
  HBITMAP m_hBitmap;
  void* m_pBits = nullptr;
  HGDIOBJ m_hOld;
};

// Waits until the top-level window of hWnd, of any thread or process, has painted all it
// had to: no window of it is left with anything to paint, and its thread has taken a
// message since, so that no paint is still under way. A window of this thread paints at
// once. False when it did not settle within the time limit.
bool WaitUntilPainted(HWND hWnd);

// The client area as the window last painted it: a window of this process.
Image CaptureWindow(HWND hWnd);
// The client area as the screen shows it once the window has painted all it had to
// (WaitUntilPainted): a window of any process, where it is uncovered.
Image CaptureScreen(HWND hWnd);
