// The about box driven as a user would: its look, the close button and Esc, and the clicks
// on its texts. Wine opens web addresses with the browsers its settings list; the tests
// list none, so no browser ever starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/AboutDlg.h"
#include "resources/resource.h"
#include "tests/support/AppDriver.h"
#include "tests/support/DialogRun.h"

namespace {

// The per-user key that holds Wine's Browsers value; SetUp sets it for each test and TearDown puts
// it back.
const char kBrowserKey[] = "Software\\Wine\\WineBrowser";
const char kBrowsersValue[] = "Browsers";

// Swaps in a browser list that names no real browser before each test and restores the user's list
// afterwards, so a run leaves the registry as it found it.
class AboutBox : public testing::Test {
 protected:
  void SetUp() override {
    // KEY_ALL_ACCESS because the value is read here, overwritten below, and in TearDown either
    // rewritten or deleted.
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kBrowserKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &m_hKey, nullptr),
              ERROR_SUCCESS);
    // Passes the buffer size in; the result records whether a value was there, which decides
    // whether TearDown rewrites the saved text or deletes the value SetUp added.
    DWORD nSize = sizeof m_szBrowsers;
    m_bHadBrowsers =
        ::RegQueryValueExA(m_hKey, kBrowsersValue, nullptr, nullptr,
                           reinterpret_cast<BYTE*>(m_szBrowsers), &nSize) == ERROR_SUCCESS;
    // sizeof szNone counts the terminating zero, which REG_SZ data includes.
    const char szNone[] = "tapdeck-test-no-browser";
    ::RegSetValueExA(m_hKey, kBrowsersValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(szNone),
                     sizeof szNone);
  }

  // Rewrites the saved text with lstrlenA + 1 bytes so the terminator is stored again.
  void TearDown() override {
    if (m_bHadBrowsers) {
      ::RegSetValueExA(m_hKey, kBrowsersValue, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(m_szBrowsers),
                       static_cast<DWORD>(lstrlenA(m_szBrowsers) + 1));
    } else {
      ::RegDeleteValueA(m_hKey, kBrowsersValue);
    }
    ::RegCloseKey(m_hKey);
  }

 private:
  HKEY m_hKey = nullptr;
  bool m_bHadBrowsers = false;
  char m_szBrowsers[1024] = {};
};

// The font fields the checks compare; operator== and PrintTo let EXPECT_EQ compare two of these
// and print them on a mismatch.
struct FontSeen {
  LONG height;
  LONG weight;
  BYTE underline;
  std::string face;
  bool operator==(const FontSeen& o) const {
    return height == o.height && weight == o.weight && underline == o.underline && face == o.face;
  }
};

void PrintTo(const FontSeen& f, std::ostream* os) {
  *os << f.face << " " << f.height << " " << f.weight << (f.underline ? " underlined" : "");
}

// Asks the control which font it was given, then reads that font's LOGFONT; lf starts zeroed, so a
// failed GetObjectA yields zero fields and an empty face.
FontSeen FontOf(HWND hWnd) {
  LOGFONTA lf = {};
  ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(hWnd, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return {lf.lfHeight, lf.lfWeight, lf.lfUnderline, lf.lfFaceName};
}

// Height is negative, as LOGFONT gives a character height, scaled to the window's vertical DPI: 11
// points at 96 dpi is -MulDiv(11, 96, 72) = -15, rounded from 14.67.
FontSeen Expected(HWND hWnd, int nPoints, LONG nWeight, bool bUnderline) {
  HDC hdc = ::GetDC(hWnd);
  const LONG nHeight = -::MulDiv(nPoints, ::GetDeviceCaps(hdc, LOGPIXELSY), 72);
  ::ReleaseDC(hWnd, hdc);
  return {nHeight, nWeight, static_cast<BYTE>(bUnderline ? 1 : 0), "Meisyo UI"};
}

TEST_F(AboutBox, TextsFontsAndColours) {
  CAboutDlg dlg;
  CDialogRun run(dlg);
  ASSERT_NE(run.Window(), nullptr);
  EXPECT_EQ(TextOf(run.Window()), "アプリ情報");
  EXPECT_EQ(TextOf(run.Item(IDC_ABOUT_TITLE)), "遠隔キーボードクライアント\nver 2.0.1");
  const std::string strCopyright = TextOf(run.Item(IDC_ABOUT_COPYRIGHT));
  // rfind from position 0 finds only a match at the start, so this checks a prefix.
  EXPECT_EQ(strCopyright.rfind("Copyright (C) ", 0), 0u) << strCopyright;
  EXPECT_NE(strCopyright.find("Tapdeck"), std::string::npos) << "the project's own name";
  EXPECT_EQ(TextOf(run.Item(IDC_ABOUT_WEB_ADDRESS)).rfind("https://", 0), 0u);
  // A non-zero STM_GETICON result means the static holds an icon.
  EXPECT_NE(::SendMessageA(run.Item(IDC_ABOUT_ICON), STM_GETICON, 0, 0), 0);

  EXPECT_EQ(FontOf(run.Item(IDC_ABOUT_TITLE)), Expected(run.Window(), 11, FW_BOLD, false));
  EXPECT_EQ(FontOf(run.Item(IDC_ABOUT_COPYRIGHT)), Expected(run.Window(), 10, FW_BOLD, false));
  EXPECT_EQ(FontOf(run.Item(IDC_ABOUT_WEB_ADDRESS)), Expected(run.Window(), 10, FW_BOLD, true));
  EXPECT_EQ(FontOf(run.Item(IDOK)), Expected(run.Window(), 9, FW_NORMAL, false));

  // The dialog and the three texts share one grey; the close button's face is white.
  const COLORREF grey = RGB(240, 240, 240);
  HDC hdc = ::GetDC(run.Window());
  // Sends WM_CTLCOLORDLG itself to get the brush the dialog paints its background with, then reads
  // that brush's colour.
  HBRUSH hBrush = reinterpret_cast<HBRUSH>(::SendMessageA(run.Window(), WM_CTLCOLORDLG,
                                                          reinterpret_cast<WPARAM>(hdc),
                                                          reinterpret_cast<LPARAM>(run.Window())));
  ::ReleaseDC(run.Window(), hdc);
  LOGBRUSH lb = {};
  ::GetObjectA(hBrush, sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, grey);
  // Each text drawn in its colour: black, and blue for the web address alone.
  const struct {
    int id;
    COLORREF text;
  } texts[] = {{IDC_ABOUT_TITLE, RGB(0, 0, 0)},
               {IDC_ABOUT_COPYRIGHT, RGB(0, 0, 0)},
               {IDC_ABOUT_WEB_ADDRESS, RGB(0, 0, 255)}};
  for (const auto& t : texts) {
    const Image text = Repainted(run.Item(t.id));
    // Pixel (0, 0) is the control's corner, away from the text, so it shows the background;
    // Contains then looks for the text colour anywhere in the image.
    EXPECT_EQ(text.At(0, 0), grey) << t.id;
    EXPECT_TRUE(text.Contains(t.text)) << t.id;
  }
  // Pixel (3, 3) lies inside the button's border, on its face.
  EXPECT_EQ(Repainted(run.Item(IDOK)).At(3, 3), RGB(255, 255, 255));
  EXPECT_FALSE(Repainted(run.Item(IDC_ABOUT_COPYRIGHT)).Contains(RGB(0, 0, 255)));

  // Closing with OK gives Result a known value to wait for before the fixture tears down.
  CAppDriver::PressButton(run.Window(), IDOK);
  EXPECT_EQ(run.Result(), IDOK);
}

TEST_F(AboutBox, CloseButtonClosesIt) {
  CAboutDlg dlg;
  CDialogRun run(dlg);
  run.Click(IDOK);
  EXPECT_EQ(run.Result(), IDOK);
}

TEST_F(AboutBox, EscClosesIt) {
  CAboutDlg dlg;
  CDialogRun run(dlg);
  run.PressKey(VK_ESCAPE);
  EXPECT_EQ(run.Result(), IDCANCEL);
}

// With no browser able to start, the click still ends the dialog, and with IDCANCEL rather than
// IDOK.
TEST_F(AboutBox, AClickOnTheWebAddressClosesItWhenNoBrowserStarts) {
  CAboutDlg dlg;
  CDialogRun run(dlg);
  run.Click(IDC_ABOUT_WEB_ADDRESS);
  EXPECT_EQ(run.Result(), IDCANCEL);
}

TEST_F(AboutBox, ClicksOnTheOtherTextsDoNothing) {
  CAboutDlg dlg;
  CDialogRun run(dlg);
  // A press and release at client point (2, 2) on each text; a result of IDOK below shows that
  // none of them ended the dialog.
  for (int nId : {IDC_ABOUT_TITLE, IDC_ABOUT_COPYRIGHT, IDC_ABOUT_ICON}) {
    ::PostMessageA(run.Item(nId), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::PostMessageA(run.Item(nId), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  }
  // Handled in order: the box is still there for the close button, which ends it with its
  // own result.
  CAppDriver::PressButton(run.Window(), IDOK);
  EXPECT_EQ(run.Result(), IDOK);
}

}  // namespace
