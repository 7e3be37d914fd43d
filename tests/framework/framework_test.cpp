// The class-library layer under Wine: real dialogs from a template, real messages.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/Gdi.h"
#include "framework/String.h"
#include "framework/WinApp.h"
#include "tests/framework/framework_test_ids.h"
#include "tests/support/AppDriver.h"
#include "tests/support/Pixels.h"

namespace {

// These messages are posted, not sent, so they run from the modal loop only after the dialog is
// up, and in the order they were posted.
const UINT WM_SCRIPT = WM_APP;
const UINT WM_FINISH = WM_APP + 1;
// A result different from IDOK and IDCANCEL, so a scripted end can be told apart from one by keys
// or buttons.
const int kFinished = 42;
const UINT_PTR kPollTimer = 1;

// Fills its whole item red and counts its draws. A red pixel together with a nonzero count shows
// that WM_DRAWITEM reached the button object itself.
class CDrawButton : public CButton {
 public:
  int m_nDraws = 0;
  void DrawItem(LPDRAWITEMSTRUCT pDIS) override {
    ++m_nDraws;
    CBrush brush;
    brush.CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(pDIS->hDC, &pDIS->rcItem, brush);
  }
};

// Counts WM_PAINT before passing it on, to prove that the bound member receives its control's
// messages.
class CCountingStatic : public CStatic {
 public:
  int m_nPaints = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) ++m_nPaints;
    return CStatic::WindowProc(message, wParam, lParam);
  }
};

// Built from IDD_TEST. Each test sets m_script, which runs once from the posted WM_SCRIPT and ends
// the dialog through Finish; the counters record what the handlers saw. m_script must be set
// before DoModal.
class CTestDlg : public CDialogEx {
 public:
  CTestDlg() : CDialogEx(IDD_TEST) {}

  std::function<void(CTestDlg&)> m_script;  // runs once the dialog is up
  // When true, an Escape keydown is swallowed before the dialog keys can turn it into IDCANCEL.
  bool m_bConsumeEscape = false;
  int m_nEscapesSeen = 0;
  int m_nButtonClicks = 0;
  std::vector<UINT> m_staticClicks;
  int m_nTicks = 0;
  CDrawButton m_btnDraw;
  CCountingStatic m_stFirst;
  CEdit m_edit;
  CButton m_chk;
  CButton m_radioOne;
  CButton m_radioTwo;
  // Created with the unusual colour RGB(1, 2, 3), so the handle returned for WM_CTLCOLORDLG can be
  // recognised.
  CBrush m_brBackground;

  // Posting queues the end behind messages already posted. In EscapeKey the Escape posted first is
  // handled first, so unless it is consumed the dialog ends with IDCANCEL before WM_FINISH
  // arrives.
  void Finish() { PostMessage(WM_FINISH); }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_DRAW_BUTTON, m_btnDraw);
    DDX_Control(pDX, IDC_STATIC_FIRST, m_stFirst);
    DDX_Control(pDX, IDC_EDIT, m_edit);
    DDX_Control(pDX, IDC_CHECK, m_chk);
    DDX_Control(pDX, IDC_RADIO_ONE, m_radioOne);
    DDX_Control(pDX, IDC_RADIO_TWO, m_radioTwo);
  }
  BOOL OnInitDialog() override {
    CDialogEx::OnInitDialog();
    m_brBackground.CreateSolidBrush(RGB(1, 2, 3));
    // Posted rather than called, so the script runs from the modal loop once initialisation has
    // returned.
    PostMessage(WM_SCRIPT);
    return TRUE;
  }
  // Counts every Escape keydown, whether or not it is then consumed; returning TRUE stops the
  // message there.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
      ++m_nEscapesSeen;
      if (m_bConsumeEscape) return TRUE;
    }
    return CDialogEx::PreTranslateMessage(pMsg);
  }
  LRESULT OnScript(WPARAM, LPARAM) {
    m_script(*this);
    return 0;
  }
  LRESULT OnFinish(WPARAM, LPARAM) {
    EndDialog(kFinished);
    return 0;
  }
  // Ends the dialog once a click has arrived, or after about five seconds.
  LRESULT OnTimer(WPARAM, LPARAM) {
    // Ticks are counted only while no click has arrived. At the 50 ms timer, tick 101 ends the
    // dialog after about five seconds.
    if (!m_staticClicks.empty() || ++m_nTicks > 100) {
      KillTimer(kPollTimer);
      Finish();
    }
    return 0;
  }
  LRESULT OnCtlColorDlg(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(m_brBackground.GetSafeHandle());
  }
  void OnDrawButton() { ++m_nButtonClicks; }
  void OnStaticClicked(UINT nID) { m_staticClicks.push_back(nID); }

  DECLARE_MESSAGE_MAP()
};

// WM_TIMER is routed through ON_MESSAGE. The range entry passes the id of each STN_CLICKED from
// ids 302 to 304 to OnStaticClicked.
BEGIN_MESSAGE_MAP(CTestDlg, CDialogEx)
ON_MESSAGE(WM_SCRIPT, OnScript)
ON_MESSAGE(WM_FINISH, OnFinish)
ON_MESSAGE(WM_TIMER, OnTimer)
ON_MESSAGE(WM_CTLCOLORDLG, OnCtlColorDlg)
ON_BN_CLICKED(IDC_DRAW_BUTTON, OnDrawButton)
ON_CONTROL_RANGE(STN_CLICKED, IDC_STATIC_FIRST, IDC_STATIC_LAST, OnStaticClicked)
END_MESSAGE_MAP()

TEST(Dialog, EndDialogResultIsWhatDoModalReturns) {
  CTestDlg dlg;
  dlg.m_script = [](CTestDlg& d) { d.Finish(); };
  EXPECT_EQ(dlg.DoModal(), kFinished);
  EXPECT_EQ(dlg.m_hWnd, nullptr) << "the object is unbound when the window is destroyed";
}

TEST(Dialog, BindsMembersToTemplateControls) {
  CTestDlg dlg;
  HWND hFirst = nullptr;
  bool bound = false;
  dlg.m_script = [&](CTestDlg& d) {
    hFirst = d.GetDlgItem(IDC_STATIC_FIRST);
    // The permanent map must resolve both the control's and the dialog's handles to the very
    // member objects.
    bound = CWnd::FromHandlePermanent(hFirst) == &d.m_stFirst &&
            CWnd::FromHandlePermanent(d.m_hWnd) == &d;
    d.m_stFirst.Invalidate();
    // UpdateWindow sends WM_PAINT at once, so the count has grown before Finish is posted.
    d.m_stFirst.UpdateWindow();
    d.Finish();
  };
  ASSERT_EQ(dlg.DoModal(), kFinished);
  EXPECT_TRUE(bound);
  EXPECT_GT(dlg.m_stFirst.m_nPaints, 0) << "the member sees its control's messages";
  EXPECT_EQ(dlg.m_stFirst.m_hWnd, nullptr);
  EXPECT_FALSE(::IsWindow(hFirst));
}

TEST(Dialog, OwnerDrawIsReflectedToTheButton) {
  CTestDlg dlg;
  COLORREF pixel = 0;
  dlg.m_script = [&](CTestDlg& d) {
    d.m_btnDraw.Invalidate();
    d.m_btnDraw.UpdateWindow();
    // The pixel is read inside the window while the dialog is still up, after the forced repaint.
    pixel = CaptureWindow(d.m_btnDraw).At(5, 5);
    d.Finish();
  };
  ASSERT_EQ(dlg.DoModal(), kFinished);
  EXPECT_GT(dlg.m_btnDraw.m_nDraws, 0);
  EXPECT_EQ(pixel, RGB(255, 0, 0));
}

TEST(Dialog, MessageMapRoutesCommandsAndColours) {
  CTestDlg dlg;
  LRESULT brush = 0;
  dlg.m_script = [&](CTestDlg& d) {
    // BM_CLICK makes the button notify its parent with BN_CLICKED, which the map sends to
    // OnDrawButton exactly once.
    d.m_btnDraw.SendMessage(BM_CLICK);
    HDC hdc = ::GetDC(d);
    brush = d.SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(hdc),
                          reinterpret_cast<LPARAM>(d.m_hWnd));
    ::ReleaseDC(d, hdc);
    d.Finish();
  };
  ASSERT_EQ(dlg.DoModal(), kFinished);
  EXPECT_EQ(dlg.m_nButtonClicks, 1);
  EXPECT_EQ(brush, reinterpret_cast<LRESULT>(dlg.m_brBackground.GetSafeHandle()));
}

TEST(Dialog, RealClicksOnNotifyingStaticsReachTheRangeHandler) {
  CTestDlg dlg;
  dlg.m_script = [](CTestDlg& d) {
    // The second static has id 303, inside the range handler's ids.
    CAppDriver::Click(d.GetDlgItem(IDC_STATIC_FIRST + 1));
    // Real input comes through the X server: the timer watches for its result.
    d.SetTimer(kPollTimer, 50);
  };
  ASSERT_EQ(dlg.DoModal(), kFinished);
  EXPECT_EQ(dlg.m_staticClicks, std::vector<UINT>{IDC_STATIC_FIRST + 1});
}

TEST(Button, CheckBoxAndRadioButtonsSetAndReportTheirState) {
  CTestDlg dlg;
  std::vector<int> states;
  dlg.m_script = [&](CTestDlg& d) {
    d.m_chk.SetCheck(BST_CHECKED);
    states.push_back(d.m_chk.GetCheck());
    d.m_chk.SendMessage(BM_CLICK);  // an automatic check box turns itself off
    states.push_back(d.m_chk.GetCheck());
    d.m_radioTwo.SetCheck(BST_CHECKED);
    d.m_radioOne.SendMessage(BM_CLICK);  // and a radio button turns off the others of its group
    states.push_back(d.m_radioOne.GetCheck());
    states.push_back(d.m_radioTwo.GetCheck());
    d.Finish();
  };
  ASSERT_EQ(dlg.DoModal(), kFinished);
  EXPECT_EQ(states, (std::vector<int>{BST_CHECKED, BST_UNCHECKED, BST_CHECKED, BST_UNCHECKED}));
}

// Without a parent, a dialog is owned by the application's main window, which cannot be
// used until the dialog ends; the main window itself has no owner.
TEST(Dialog, MainWindowOwnsADialogWithoutParentAndIsDisabledMeanwhile) {
  CWinApp app;
  CTestDlg main;
  app.m_pMainWnd = &main;
  HWND hMain = nullptr;
  HWND hMainOwner = nullptr;
  HWND hInnerOwner = nullptr;
  BOOL bEnabledDuring = TRUE;
  BOOL bEnabledAfter = FALSE;
  main.m_script = [&](CTestDlg& m) {
    hMain = m.m_hWnd;
    hMainOwner = ::GetWindow(m, GW_OWNER);
    CTestDlg inner;
    inner.m_script = [&](CTestDlg& i) {
      hInnerOwner = ::GetWindow(i, GW_OWNER);
      bEnabledDuring = m.IsWindowEnabled();
      i.Finish();
    };
    // Runs a nested modal loop while the main dialog's OnScript is still on the stack; the main
    // window is disabled only during that call.
    inner.DoModal();
    bEnabledAfter = m.IsWindowEnabled();
    m.Finish();
  };
  ASSERT_EQ(main.DoModal(), kFinished);
  EXPECT_EQ(hMainOwner, nullptr);
  EXPECT_EQ(hInnerOwner, hMain);
  EXPECT_FALSE(bEnabledDuring);
  EXPECT_TRUE(bEnabledAfter);
}

POINT CentreOf(HWND hWnd) {
  RECT rc;
  ::GetWindowRect(hWnd, &rc);
  // Integer midpoint of the window rectangle in screen coordinates.
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// Like the class library, a dialog hidden until it runs is shown centred: over its owner,
// or on the screen.
TEST(Dialog, HiddenDialogIsCentredOverItsOwner) {
  CWinApp app;
  CTestDlg main;
  app.m_pMainWnd = &main;
  POINT mainCentre = {};
  POINT innerCentre = {};
  main.m_script = [&](CTestDlg& m) {
    mainCentre = CentreOf(m);
    CTestDlg inner;
    inner.m_script = [&](CTestDlg& i) {
      innerCentre = CentreOf(i);
      i.Finish();
    };
    inner.DoModal();
    m.Finish();
  };
  ASSERT_EQ(main.DoModal(), kFinished);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoA(::MonitorFromPoint(mainCentre, MONITOR_DEFAULTTOPRIMARY), &monitor);
  EXPECT_NEAR(mainCentre.x, (monitor.rcWork.left + monitor.rcWork.right) / 2, 1);
  EXPECT_NEAR(mainCentre.y, (monitor.rcWork.top + monitor.rcWork.bottom) / 2, 1);
  EXPECT_NEAR(innerCentre.x, mainCentre.x, 1);
  EXPECT_NEAR(innerCentre.y, mainCentre.y, 1);
}

// consume true keeps the dialog running until WM_FINISH ends it with kFinished; false lets Escape
// cancel it with IDCANCEL.
struct EscapeCase {
  bool consume;
  INT_PTR expected;
};

class EscapeKey : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeKey, PreTranslateMessageSeesKeysBeforeTheDialogKeys) {
  CTestDlg dlg;
  dlg.m_bConsumeEscape = GetParam().consume;
  dlg.m_script = [](CTestDlg& d) {
    d.m_edit.SetFocus();
    ::PostMessageA(d.m_edit, WM_KEYDOWN, VK_ESCAPE, 0);
    d.Finish();
  };
  EXPECT_EQ(dlg.DoModal(), GetParam().expected);
  EXPECT_EQ(dlg.m_nEscapesSeen, 1);
}

INSTANTIATE_TEST_SUITE_P(Dialog, EscapeKey,
                         testing::Values(EscapeCase{true, kFinished}, EscapeCase{false, IDCANCEL}));

TEST(String, LoadsShiftJisTextFromTheStringTable) {
  CString text;
  ASSERT_TRUE(text.LoadString(IDS_JAPANESE));
  EXPECT_STREQ(text, "共通設定(&U)");
  // The id has no string table entry: the call fails and leaves the reused string empty.
  EXPECT_FALSE(text.LoadString(IDS_EMPTY_SLOT));
  EXPECT_TRUE(text.IsEmpty());
}

TEST(WinApp, TitleIsTheExecutablesBaseName) {
  CWinApp app;
  // The base name of the executable without its extension.
  EXPECT_STREQ(app.m_pszAppName, "framework_test");
  EXPECT_EQ(AfxGetApp(), &app);
}

}  // namespace
