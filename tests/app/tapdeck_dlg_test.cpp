// The main window run in the test's own process: what another process cannot read.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/TapdeckDlg.h"
#include "tests/support/ScriptedTapdeckDlg.h"

namespace {

// One row of the system menu as the test compares it: a separator is recorded with id 0 and empty
// text, so only command ids, captions and the order of separators decide equality.
struct MenuItem {
  UINT id;  // 0 for a separator
  std::string text;
  bool operator==(const MenuItem& o) const { return id == o.id && text == o.text; }
};

// gtest finds PrintTo by argument-dependent lookup, so a failing vector comparison prints each
// item as its id and caption.
void PrintTo(const MenuItem& item, std::ostream* os) { *os << item.id << " " << item.text; }

TEST(TapdeckDlg, SystemMenuEndsWithTheFiveCommands) {
  CScriptedDlg dlg;
  std::vector<MenuItem> tail;
  int nStandard = 0;
  // The script runs while the dialog is up, and it captures by reference so that tail and
  // nStandard keep its results after DoModal returns.
  dlg.m_script = [&](CScriptedDlg& d) {
    HMENU hMenu = d.GetSystemMenu(FALSE);
    int nCount = ::GetMenuItemCount(hMenu);
    // The last ten items are five separator-and-command pairs, and nStandard is the index of the
    // first of them. For example, 17 items give nStandard 7, and the loop reads items 7 to 16.
    nStandard = nCount - 10;
    for (int i = nStandard; i < nCount; ++i) {
      char szText[256] = {};
      MENUITEMINFOA info = {};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
      info.dwTypeData = szText;
      info.cch = sizeof(szText);
      ::GetMenuItemInfoA(hMenu, static_cast<UINT>(i), TRUE, &info);
      // A separator's wID is not compared, so it is replaced by 0; its text stays empty because
      // szText starts zeroed.
      tail.push_back({(info.fType & MFT_SEPARATOR) ? 0 : info.wID, szText});
    }
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_GT(nStandard, 0) << "the standard items come first";
  std::vector<MenuItem> expected = {
      {0, ""}, {32, "共通設定(&U)"},      {0, ""}, {48, "ヘルプ(&H)"},
      {0, ""}, {16, "アプリ情報(&A)"},    {0, ""}, {64, "文字列を送信(&T)..."},
      {0, ""}, {80, "起動信号を送信(&W)"}};
  EXPECT_EQ(tail, expected);
}

TEST(TapdeckDlg, BackgroundIsDimGreyAndTheIconIsTheProgramsOwn) {
  CScriptedDlg dlg;
  COLORREF background = 0;
  HICON hDragIcon = nullptr;
  HICON hBigIcon = nullptr;
  dlg.m_script = [&](CScriptedDlg& d) {
    HDC hdc = ::GetDC(d);
    // Sends WM_CTLCOLORDLG as the system would before painting the dialog's background; the brush
    // handle comes back as the result.
    HBRUSH hBrush = reinterpret_cast<HBRUSH>(d.SendMessage(
        WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(d.m_hWnd)));
    ::ReleaseDC(d, hdc);
    // GetObject on a brush fills a LOGBRUSH, whose lbColor is the colour the background is painted
    // with.
    LOGBRUSH lb = {};
    ::GetObjectA(hBrush, sizeof(lb), &lb);
    background = lb.lbColor;
    // Both replies are compared after DoModal with dlg.m_hIcon, which dlg still holds because the
    // object outlives the window.
    hDragIcon = reinterpret_cast<HICON>(d.SendMessage(WM_QUERYDRAGICON));
    hBigIcon = reinterpret_cast<HICON>(d.SendMessage(WM_GETICON, ICON_BIG));
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(background, RGB(105, 105, 105));
  EXPECT_NE(dlg.m_hIcon, nullptr);
  EXPECT_EQ(hDragIcon, dlg.m_hIcon);
  EXPECT_EQ(hBigIcon, dlg.m_hIcon);
}

TEST(TapdeckDlg, KeysAreBoundByControlId) {
  CScriptedDlg dlg;
  int nBound = 0;
  dlg.m_script = [&](CScriptedDlg& d) {
    for (const keyboard::KeyDef& key : keyboard::Keys()) {
      // A key counts only if GetKey finds an object for the id and that object is attached to the
      // dialog item with the same id.
      CKeyButton* pKey = d.GetKey(key.id);
      if (pKey != nullptr && pKey->m_hWnd == d.GetDlgItem(key.id)) ++nBound;
    }
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(nBound, keyboard::kKeyCount);
  EXPECT_EQ(dlg.GetKey(1114), nullptr) << "the spacers are not keys";
  EXPECT_EQ(dlg.GetKey(1007), nullptr);
}

}  // namespace
