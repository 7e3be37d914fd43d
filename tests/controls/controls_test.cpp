// The custom controls under Wine: real windows from a dialog template, painted by the
// system's paint cycle (or by DrawItem on a bitmap) and read back pixel by pixel; typed
// characters sent as WM_CHAR to the real edit box; clicks made with real mouse input.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "controls/CustomButton.h"
#include "controls/CustomEdit.h"
#include "controls/CustomStatic.h"
#include "controls/KeyButton.h"
#include "framework/Dialog.h"
#include "tests/controls/controls_test_ids.h"
#include "tests/support/AppDriver.h"
#include "tests/support/Pixels.h"

namespace {

// WM_SCRIPT is posted from OnInitDialog, so the script runs once the modal loop is taking
// messages. kFinished is the DoModal result that shows OnScript ran to its end.
const UINT WM_SCRIPT = WM_APP;
const int kFinished = 42;

// The characters that got past the custom edit's filter to the standard edit control.
WNDPROC g_pfnStandardEdit = nullptr;
// Cleared by Type before each batch; RecordingEditProc appends every WM_CHAR it sees before
// passing it on.
std::vector<UINT> g_charsReached;

// Installed as IDC_EDIT's window procedure, so it sees only the characters the custom edit passes
// down. It forwards every message to the procedure it replaced, saved in g_pfnStandardEdit.
LRESULT CALLBACK RecordingEditProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) g_charsReached.push_back(static_cast<UINT>(wParam));
  return ::CallWindowProcA(g_pfnStandardEdit, hWnd, message, wParam, lParam);
}

// Test dialog holding one of each custom control. RunDialog sets m_script and calls DoModal;
// OnInitDialog posts WM_SCRIPT; OnScript moves the focus, runs the script on the dialog's thread,
// then ends the dialog with kFinished.
class CControlsDlg : public CDialogEx {
 public:
  CControlsDlg() : CDialogEx(IDD_CONTROLS) {}

  // Must be set before DoModal, because OnScript calls it without a check.
  std::function<void(CControlsDlg&)> m_script;  // runs once the dialog is up
  CCustomButton m_btn;
  CCustomButton m_btnWrap;
  CCustomStatic m_stLabel;
  CKeyButton m_keyEsc;
  CKeyButton m_keyTwoLines;
  CCustomEdit m_ed;
  CEdit m_edOther;
  // The notifications of IDC_BUTTON that reached the dialog.
  int m_nClicked = 0;
  // Both counters are raised only through the message map entries for IDC_BUTTON below.
  int m_nDoubleClicked = 0;

 protected:
  // The previous window procedure returned by SetWindowLongPtr is saved so RecordingEditProc can
  // forward to it. The replacement happens before DDX_Control binds m_ed to the same window.
  void DoDataExchange(CDataExchange* pDX) override {
    // The recorder sits between the custom edit and the standard edit control.
    g_pfnStandardEdit = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(
        GetDlgItem(IDC_EDIT), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingEditProc)));
    DDX_Control(pDX, IDC_BUTTON, m_btn);
    DDX_Control(pDX, IDC_BUTTON_WRAP, m_btnWrap);
    DDX_Control(pDX, IDC_LABEL, m_stLabel);
    DDX_Control(pDX, IDC_KEY_ESC, m_keyEsc);
    DDX_Control(pDX, IDC_KEY_TWO_LINES, m_keyTwoLines);
    DDX_Control(pDX, IDC_EDIT, m_ed);
    DDX_Control(pDX, IDC_OTHER, m_edOther);
  }
  BOOL OnInitDialog() override {
    CDialogEx::OnInitDialog();
    // Posting rather than calling the script here lets OnInitDialog finish first, so the script
    // works on a dialog that has completed its initialisation.
    PostMessage(WM_SCRIPT);
    return TRUE;
  }
  LRESULT OnScript(WPARAM, LPARAM) {
    // No control but the plain edit box has the focus unless a test gives it.
    m_edOther.SetFocus();
    m_script(*this);
    // A failed ASSERT inside the script only returns from the lambda, so the dialog still ends
    // here with kFinished.
    EndDialog(kFinished);
    return 0;
  }
  void OnButtonClicked() { ++m_nClicked; }
  void OnButtonDoubleClicked() { ++m_nDoubleClicked; }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CControlsDlg, CDialogEx)
ON_MESSAGE(WM_SCRIPT, OnScript)
ON_CONTROL(BN_CLICKED, IDC_BUTTON, OnButtonClicked)
ON_CONTROL(BN_DOUBLECLICKED, IDC_BUTTON, OnButtonDoubleClicked)
END_MESSAGE_MAP()

void RunDialog(const std::function<void(CControlsDlg&)>& script) {
  CControlsDlg dlg;
  dlg.m_script = script;
  // ASSERT in a void helper returns only from the helper. Any other result means the dialog ended
  // without OnScript finishing.
  ASSERT_EQ(dlg.DoModal(), kFinished);
}

// Repaints the window through its own paint cycle and reads back its client area.
Image Repaint(CWnd& wnd) {
  // Invalidate followed by UpdateWindow makes the window paint itself now, so the capture shows
  // the current state and not an older picture.
  wnd.Invalidate();
  wnd.UpdateWindow();
  return CaptureWindow(wnd);
}

// The button drawn as the parent's WM_DRAWITEM would have it drawn in the given state.
Image DrawButton(CCustomButton& btn, UINT nState) {
  // Draws the button into an offscreen bitmap of its client size with the chosen itemState, so
  // pressed, focused or disabled looks can be checked without mouse input or real focus changes.
  RECT rc;
  btn.GetClientRect(&rc);
  CBitmapDC bitmap(rc.right, rc.bottom);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(::GetDlgCtrlID(btn));
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = nState;
  dis.hwndItem = btn;
  dis.hDC = bitmap.m_hDC;
  dis.rcItem = rc;
  btn.DrawItem(&dis);
  return bitmap.Read();
}

// Shrinks each side by n; for example, {0,0,80,24} with n 2 becomes {2,2,78,22}.
RECT Inset(const RECT& rc, int n) {
  return RECT{rc.left + n, rc.top + n, rc.right - n, rc.bottom - n};
}

// The bounding box (inclusive) of the pixels in area that differ from the face colour.
struct Box {
  // The start values mean "no ink yet": the first differing pixel replaces INT_MAX through min and
  // -1 through max, and Empty reads right still at -1.
  int left = INT_MAX;
  int top = INT_MAX;
  int right = -1;
  int bottom = -1;
  bool Empty() const { return right < 0; }
};

// Scans area row by row and widens the box around every pixel not equal to face. The edges are
// inclusive, so the ink width is right - left + 1.
Box InkBox(const Image& image, const RECT& area, COLORREF face) {
  Box box;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (image.At(x, y) == face) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The runs of rows in area that hold ink: one per line of a caption.
std::vector<std::pair<int, int>> InkLines(const Image& image, const RECT& area, COLORREF face) {
  // Each row is tested as a one-row InkBox. A row with ink either extends the last run, if that
  // run ended on the row above, or starts a new run. For example, ink rows 3, 4, 5, 9 and 10 give
  // {(3,5), (9,10)}.
  std::vector<std::pair<int, int>> lines;
  for (int y = area.top; y < area.bottom; ++y) {
    bool ink = !InkBox(image, RECT{area.left, y, area.right, y + 1}, face).Empty();
    if (!ink) continue;
    if (!lines.empty() && lines.back().second == y - 1) {
      lines.back().second = y;
    } else {
      lines.emplace_back(y, y);
    }
  }
  return lines;
}

// Counts pixels of exactly colour cr in area, with no tolerance, so anti-aliased edge pixels are
// not counted.
int CountColour(const Image& image, const RECT& area, COLORREF cr) {
  int n = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) n += image.At(x, y) == cr ? 1 : 0;
  }
  return n;
}

// Every pixel of the outermost ring of the image has colour cr.
bool OutlineIs(const Image& image, COLORREF cr) {
  // Checks the top and bottom rows first, then the left and right columns; a single wrong pixel
  // returns false.
  for (int x = 0; x < image.width; ++x) {
    if (image.At(x, 0) != cr || image.At(x, image.height - 1) != cr) return false;
  }
  for (int y = 0; y < image.height; ++y) {
    if (image.At(0, y) != cr || image.At(image.width - 1, y) != cr) return false;
  }
  return true;
}

// The height of one line of text in the window's current font.
int LineHeight(const CWnd& wnd) {
  HDC hdc = ::GetDC(wnd);
  // A fresh window DC starts with the system font, so the control's own font is selected in before
  // measuring, and the old one is put back before the DC is released.
  HGDIOBJ old = ::SelectObject(hdc, wnd.GetFont());
  TEXTMETRICA tm = {};
  ::GetTextMetricsA(hdc, &tm);
  ::SelectObject(hdc, old);
  ::ReleaseDC(wnd, hdc);
  // tmHeight is the full cell height. The key test uses it as the distance from one caption line
  // to the next.
  return tm.tmHeight;
}

// A null rect only asks whether the update region is non-empty, which shows whether something
// invalidated the window since it last painted.
bool HasUpdateRegion(HWND hWnd) { return ::GetUpdateRect(hWnd, nullptr, FALSE) != FALSE; }

// ---------------------------------------------------------------------------------------
// Custom static and key face

const COLORREF kKeyFace = RGB(255, 250, 250);
const COLORREF kInk = RGB(200, 0, 0);

TEST(CustomStatic, EmptyCaptionPaintsTheFaceOverTheWholeClientArea) {
  RunDialog([](CControlsDlg& d) {
    d.m_stLabel.SetWindowText("");
    d.m_stLabel.SetBackColor(RGB(10, 120, 200));
    Image image = Repaint(d.m_stLabel);
    ASSERT_GT(image.width, 0);
    // Every pixel must be the back colour, so with no text nothing else, not even a border, is
    // drawn.
    EXPECT_EQ(CountColour(image, image.Whole(), RGB(10, 120, 200)), image.width * image.height);
  });
}

TEST(CustomStatic, LabelCaptionIsLeftAlignedFromTheTop) {
  RunDialog([](CControlsDlg& d) {
    d.m_stLabel.SetBackColor(kKeyFace);
    d.m_stLabel.SetTextColor(kInk);
    Image image = Repaint(d.m_stLabel);
    EXPECT_TRUE(OutlineIs(image, kKeyFace));
    Box ink = InkBox(image, image.Whole(), kKeyFace);
    ASSERT_FALSE(ink.Empty());
    // The margins allow for the control's padding: ink starts within 3 pixels of the left and 4 of
    // the top.
    EXPECT_LE(ink.left, 3);
    EXPECT_LE(ink.top, 4);
    EXPECT_LT(ink.right, image.width / 2) << "\"Label\" is short: the rest stays face";
    EXPECT_GT(CountColour(image, image.Whole(), kInk), 0);
  });
}

TEST(CustomStatic, KeyCaptionsAreCentredLineByLineFromTheTop) {
  RunDialog([](CControlsDlg& d) {
    // Two full-width characters separated by a newline make a caption of two lines.
    d.m_keyTwoLines.SetWindowText("！\n１");
    for (CKeyButton* key : {&d.m_keyEsc, &d.m_keyTwoLines}) {
      key->SetFormat(DT_CENTER);
      key->SetBackColor(kKeyFace);
      key->SetTextColor(kInk);
    }
    Image esc = Repaint(d.m_keyEsc);
    Image two = Repaint(d.m_keyTwoLines);

    EXPECT_TRUE(OutlineIs(esc, kKeyFace));
    ASSERT_EQ(InkLines(esc, esc.Whole(), kKeyFace).size(), 1u);
    Box ink = InkBox(esc, esc.Whole(), kKeyFace);
    EXPECT_LE(ink.top, 4) << "one line sits on the first line, not in the middle";
    // Left margin against right margin, within 2 pixels. For example, width 40 with ink from 12 to
    // 26 gives margins 12 and 40 - 1 - 26 = 13.
    EXPECT_NEAR(ink.left, esc.width - 1 - ink.right, 2);

    // Each line of text is one line height of the font, the first starting 1 pixel down.
    EXPECT_TRUE(OutlineIs(two, kKeyFace));
    int lineHeight = LineHeight(d.m_keyTwoLines);
    // Room for two lines below the 1-pixel offset; without it the bands below would run past the
    // image.
    ASSERT_LE(1 + 2 * lineHeight, two.height);
    for (int line = 0; line < 2; ++line) {
      // Line n occupies rows 1 + n*h up to but not including 1 + (n+1)*h. For example, h 14 gives
      // rows 1–14 and 15–28.
      RECT band{0, 1 + line * lineHeight, two.width, 1 + (line + 1) * lineHeight};
      Box box = InkBox(two, band, kKeyFace);
      ASSERT_FALSE(box.Empty()) << "\"！\" above \"１\": line " << line;
      EXPECT_NEAR(box.left, two.width - 1 - box.right, 2) << "line " << line;
    }
    // Nothing is drawn below the second band, so the caption did not wrap into a third line.
    EXPECT_TRUE(InkBox(two, RECT{0, 1 + 2 * lineHeight, two.width, two.height}, kKeyFace).Empty());
  });
}

// The setters of the static: each with the current value and with another one.
struct StaticSetter {
  const char* name;
  std::function<void(CCustomStatic&)> same;
  std::function<void(CCustomStatic&)> changed;
};

// Each setter gets a window with no pending paint: UpdateWindow flushes earlier invalidation and
// ValidateRect clears anything left. Then setting the current value must leave no update region,
// and setting a new value must create one.
TEST(CustomStatic, SettersRepaintOnlyWhenTheValueChanges) {
  const StaticSetter setters[] = {
      {"SetBackColor", [](CCustomStatic& s) { s.SetBackColor(s.m_crBack); },
       [](CCustomStatic& s) { s.SetBackColor(RGB(1, 2, 3)); }},
      {"SetTextColor", [](CCustomStatic& s) { s.SetTextColor(s.m_crText); },
       [](CCustomStatic& s) { s.SetTextColor(RGB(4, 5, 6)); }},
      {"SetFormat", [](CCustomStatic& s) { s.SetFormat(s.m_nFormat); },
       [](CCustomStatic& s) { s.SetFormat(DT_CENTER); }},
  };
  RunDialog([&](CControlsDlg& d) {
    for (const StaticSetter& setter : setters) {
      d.m_keyEsc.UpdateWindow();
      ::ValidateRect(d.m_keyEsc, nullptr);
      setter.same(d.m_keyEsc);
      EXPECT_FALSE(HasUpdateRegion(d.m_keyEsc)) << setter.name;
      setter.changed(d.m_keyEsc);
      EXPECT_TRUE(HasUpdateRegion(d.m_keyEsc)) << setter.name;
    }
    // The changed setters accumulate. The face is RGB(1, 2, 3) from the first row, because the
    // other rows change only the text colour and the format.
    d.m_keyEsc.UpdateWindow();
    Image image = Repaint(d.m_keyEsc);
    EXPECT_TRUE(OutlineIs(image, RGB(1, 2, 3)));
  });
}

TEST(CustomStatic, SettersCalledFromAnotherThreadRepaintOnTheWindowsThread) {
  RunDialog([](CControlsDlg& d) {
    d.m_keyEsc.UpdateWindow();
    // The worker changes colours on a thread that does not own the window; after join, the update
    // region shows the change was noticed.
    std::thread worker([&d] {
      d.m_keyEsc.SetBackColor(RGB(255, 255, 0));
      d.m_keyEsc.SetTextColor(RGB(0, 0, 255));
    });
    worker.join();
    EXPECT_TRUE(HasUpdateRegion(d.m_keyEsc));
    // UpdateWindow on the dialog's thread paints the pending region and empties it, so the capture
    // shows both new colours without a further Invalidate.
    d.m_keyEsc.UpdateWindow();
    EXPECT_FALSE(HasUpdateRegion(d.m_keyEsc));
    Image image = CaptureWindow(d.m_keyEsc);
    EXPECT_TRUE(OutlineIs(image, RGB(255, 255, 0)));
    EXPECT_GT(CountColour(image, image.Whole(), RGB(0, 0, 255)), 0);
  });
}

// CKeyButton has no window here, so the setters can only change the stored members, and nothing is
// repainted.
TEST(CustomStatic, WithoutAWindowTheSettersOnlyStore) {
  CKeyButton key;
  key.SetBackColor(RGB(255, 255, 0));
  key.SetFormat(DT_CENTER);
  key.SetFontSpec(11, FW_BOLD, TRUE, "Meisyo UI");
  EXPECT_EQ(key.m_crBack, RGB(255, 255, 0));
  EXPECT_EQ(key.m_nFormat, static_cast<UINT>(DT_CENTER));
  // lfHeight stays at the default 14, unlike SetFontSpec on a window, which turns points into
  // pixels.
  EXPECT_EQ(key.m_logFont.lfHeight, 14) << "no display to measure: the height stays";
  EXPECT_EQ(key.m_logFont.lfWeight, FW_BOLD);
  EXPECT_EQ(key.m_logFont.lfUnderline, TRUE);
  EXPECT_STREQ(key.m_logFont.lfFaceName, "Meisyo UI");
}

TEST(Controls, DefaultsOfTheFontTheColoursAndTheKey) {
  CCustomButton btn;
  CKeyButton key;
  // The button and the key start with the same font fields.
  for (const LOGFONTA* lf : {&btn.m_logFont, &key.m_logFont}) {
    EXPECT_EQ(lf->lfHeight, 14);
    EXPECT_EQ(lf->lfWeight, FW_NORMAL);
    EXPECT_EQ(lf->lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_STREQ(lf->lfFaceName, "ＭＳ ゴシック");
  }
  EXPECT_EQ(btn.m_crBack, RGB(192, 192, 192));
  EXPECT_EQ(btn.m_crDisabledText, RGB(128, 128, 128));
  EXPECT_EQ(key.m_crBack, RGB(192, 192, 192));
  EXPECT_EQ(key.m_nFormat, 0u);
  EXPECT_EQ(key.m_nVirtKey, 0);
  EXPECT_TRUE(key.m_bEnabled);
  EXPECT_FALSE(key.m_bLatched);
  EXPECT_TRUE(key.m_bSendOnPress);
  EXPECT_FALSE(key.m_bLockKey);
  EXPECT_EQ(key.m_pPartner, nullptr);
}

// ---------------------------------------------------------------------------------------
// Font changes, shared by the button and the static

TEST(SetFontSpec, GivesTheWindowANewFontOfThatSizeAndFreesTheOldOne) {
  RunDialog([](CControlsDlg& d) {
    HDC hdc = ::GetDC(d);
    // The logical height a point size gets is -MulDiv(points, dpi, 72). For example, 11 points at
    // 96 dpi gives -MulDiv(11, 96, 72) = -15, because 14.67 rounds to 15; 9 points gives -12.
    int dpi = ::GetDeviceCaps(hdc, LOGPIXELSY);
    ::ReleaseDC(d, hdc);
    HFONT dialogFont = d.GetFont();
    // Pairs each control with a lambda, so one loop can call SetFontSpec on the static and on the
    // button.
    struct Target {
      CWnd* wnd;
      std::function<void(int, LONG, BOOL, LPCSTR)> setFontSpec;
    };
    const Target targets[] = {
        {&d.m_stLabel,
         [&](int p, LONG w, BOOL u, LPCSTR f) { d.m_stLabel.SetFontSpec(p, w, u, f); }},
        {&d.m_btn, [&](int p, LONG w, BOOL u, LPCSTR f) { d.m_btn.SetFontSpec(p, w, u, f); }},
    };
    for (const Target& t : targets) {
      // Before any SetFontSpec call, both controls use the dialog's font.
      EXPECT_EQ(t.wnd->GetFont(), dialogFont);
      t.setFontSpec(11, FW_BOLD, TRUE, "Meisyo UI");
      HFONT first = t.wnd->GetFont();
      ASSERT_NE(first, dialogFont);
      LOGFONTA lf = {};
      ASSERT_EQ(::GetObjectA(first, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
      EXPECT_EQ(lf.lfHeight, -::MulDiv(11, dpi, 72));
      EXPECT_EQ(lf.lfWeight, FW_BOLD);
      EXPECT_EQ(lf.lfUnderline, TRUE);
      EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
      EXPECT_STREQ(lf.lfFaceName, "Meisyo UI");

      // A face name longer than the field is cut to it.
      std::string longFace(40, 'F');
      t.setFontSpec(9, FW_NORMAL, FALSE, longFace.c_str());
      HFONT second = t.wnd->GetFont();
      EXPECT_NE(second, first);
      // GetObjectType returns 0 for a handle that is no longer a GDI object, so the first font was
      // deleted when the second took its place.
      EXPECT_EQ(::GetObjectType(first), 0u) << "the replaced font is deleted";
      ASSERT_EQ(::GetObjectA(second, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
      // LF_FACESIZE counts the terminator, so 31 of the 40 characters remain.
      EXPECT_EQ(std::string(lf.lfFaceName), longFace.substr(0, LF_FACESIZE - 1));
      EXPECT_EQ(lf.lfHeight, -::MulDiv(9, dpi, 72));
    }
  });
}

// ---------------------------------------------------------------------------------------
// Custom button

const COLORREF kButtonFace = RGB(0, 128, 64);
const COLORREF kButtonText = RGB(255, 255, 0);

// Face, caption and disabled caption get three different colours, so CountColour can tell each
// kind of pixel apart. The disabled colour is set directly on the member.
void SetButtonColours(CCustomButton& btn) {
  btn.SetBackColor(kButtonFace);
  btn.SetTextColor(kButtonText);
  btn.m_crDisabledText = RGB(0, 0, 255);
}

// The frame DrawEdge leaves along the middle of the top and bottom edges.
struct Frame {
  // Two pixel rows at the top and two at the bottom, sampled at the horizontal middle, away from
  // the corners where the edges meet.
  COLORREF topOuter, topInner, bottomInner, bottomOuter;
};

Frame FrameOf(const Image& image) {
  int x = image.width / 2;
  return Frame{image.At(x, 0), image.At(x, 1), image.At(x, image.height - 2),
               image.At(x, image.height - 1)};
}

void ExpectRaised(const Image& image) {
  Frame f = FrameOf(image);
  // A raised edge is light on the top and dark at the bottom, each two pixels thick.
  EXPECT_EQ(f.topOuter, ::GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(f.topInner, ::GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(f.bottomInner, ::GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(f.bottomOuter, ::GetSysColor(COLOR_3DDKSHADOW));
}

void ExpectSunken(const Image& image) {
  Frame f = FrameOf(image);
  // Sunken reverses the raised pairs: shadows on top, lights at the bottom.
  EXPECT_EQ(f.topOuter, ::GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(f.topInner, ::GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(f.bottomInner, ::GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(f.bottomOuter, ::GetSysColor(COLOR_3DHILIGHT));
}

// Pixels on the focus rectangle's top line, 4 pixels inside the edges, that are not face.
int FocusLinePixels(const Image& image) {
  // Row 4 from x 4 to width - 5 holds width - 8 pixels; any that are not face belong to the focus
  // rectangle. For example, a width of 80 checks 72 pixels.
  return image.width - 8 - CountColour(image, RECT{4, 4, image.width - 4, 5}, kButtonFace);
}

TEST(CustomButton, OwnerDrawReflectionPaintsFaceRaisedFrameAndCentredCaption) {
  RunDialog([](CControlsDlg& d) {
    SetButtonColours(d.m_btn);
    // Repaint uses the button's own paint cycle, so this checks that the system's owner-draw
    // request reaches DrawItem.
    Image image = Repaint(d.m_btn);
    ExpectRaised(image);
    EXPECT_EQ(FocusLinePixels(image), 0) << "no focus, no focus rectangle";
    RECT inside = Inset(image.Whole(), 2);
    Box ink = InkBox(image, inside, kButtonFace);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GT(CountColour(image, inside, kButtonText), 0);
    EXPECT_NEAR(ink.left, image.width - 1 - ink.right, 2);
    // Vertical centring gets one pixel more tolerance than horizontal.
    EXPECT_NEAR(ink.top, image.height - 1 - ink.bottom, 3);
  });
}

TEST(CustomButton, WrappedCaptionIsCentredAsABlock) {
  RunDialog([](CControlsDlg& d) {
    SetButtonColours(d.m_btnWrap);
    Image image = DrawButton(d.m_btnWrap, 0);
    RECT inside = Inset(image.Whole(), 2);
    // Three runs of ink rows inside the two-pixel frame, one for each wrapped line.
    EXPECT_EQ(InkLines(image, inside, kButtonFace).size(), 3u) << "ABCD / EFGH / IJKL";
    Box ink = InkBox(image, inside, kButtonFace);
    // Ink starting below row 8 shows that the block was moved down as a whole rather than drawn
    // from the top.
    EXPECT_GT(ink.top, 8) << "the block does not start at the top";
    EXPECT_NEAR(ink.top, image.height - 1 - ink.bottom, 3);
  });
}

TEST(CustomButton, HeldDownWithTheFocusSinksTheFrameAndMovesTheCaption) {
  RunDialog([](CControlsDlg& d) {
    SetButtonColours(d.m_btn);
    Image rest = DrawButton(d.m_btn, 0);
    Image focused = DrawButton(d.m_btn, ODS_FOCUS);
    Image pressed = DrawButton(d.m_btn, ODS_FOCUS | ODS_SELECTED);
    Image pressedUnfocused = DrawButton(d.m_btn, ODS_SELECTED);

    ExpectRaised(focused);
    ExpectSunken(pressed);
    EXPECT_GT(FocusLinePixels(focused), 0);
    EXPECT_GT(FocusLinePixels(pressed), 0);
    EXPECT_EQ(FocusLinePixels(rest), 0);
    // ODS_SELECTED without ODS_FOCUS must give exactly the same pixels as the button at rest.
    EXPECT_EQ(pressedUnfocused.pixels, rest.pixels) << "held down without the focus looks at rest";

    // The caption lies well inside the focus rectangle.
    RECT caption = Inset(rest.Whole(), 6);
    Box up = InkBox(focused, caption, kButtonFace);
    Box down = InkBox(pressed, caption, kButtonFace);
    ASSERT_FALSE(up.Empty());
    // Pressing moves the caption one pixel right and one pixel down, with its size unchanged.
    EXPECT_EQ(down.left, up.left + 1);
    EXPECT_EQ(down.top, up.top + 1);
    EXPECT_EQ(down.right, up.right + 1);
    EXPECT_EQ(down.bottom, up.bottom + 1);
  });
}

TEST(CustomButton, DisabledCaptionIsDrawnAgainInTheDisabledColour) {
  RunDialog([](CControlsDlg& d) {
    SetButtonColours(d.m_btn);
    Image enabled = DrawButton(d.m_btn, 0);
    Image disabled = DrawButton(d.m_btn, ODS_DISABLED);
    RECT inside = Inset(enabled.Whole(), 2);
    Box a = InkBox(enabled, inside, kButtonFace);
    // The disabled caption covers the same box as the enabled one, drawn only in the disabled
    // colour.
    Box b = InkBox(disabled, inside, kButtonFace);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom, b.bottom);
    EXPECT_GT(CountColour(disabled, inside, RGB(0, 0, 255)), 0);
    EXPECT_EQ(CountColour(disabled, inside, kButtonText), 0);
    EXPECT_EQ(FocusLinePixels(disabled), 0);
    ExpectRaised(disabled);
  });
}

TEST(CustomButton, EmptyCaptionShowsOnlyTheFaceAndTheFrame) {
  RunDialog([](CControlsDlg& d) {
    SetButtonColours(d.m_btn);
    d.m_btn.SetWindowText("");
    Image image = DrawButton(d.m_btn, 0);
    RECT inside = Inset(image.Whole(), 2);
    // With no caption, nothing but face lies inside the frame.
    EXPECT_TRUE(InkBox(image, inside, kButtonFace).Empty());
    ExpectRaised(image);
  });
}

// Quick real clicks on the window (CAppDriver::ClickSettled), made by another thread
// while the script's thread, the dialog's, takes its messages until `arrived` holds or
// the wait gives up. How many of them reached the window as double clicks.
template <class Condition>
int ClickQuickly(HWND hWnd, int nClicks, Condition arrived) {
  ::SetForegroundWindow(::GetAncestor(hWnd, GA_ROOT));
  // Written by the clicking thread and read in the wait condition on the dialog's thread, so it is
  // atomic.
  std::atomic<bool> bClicked{false};
  std::thread user([&] {
    CAppDriver::ClickSettled(hWnd, nClicks);
    bClicked = true;
  });
  int nDoubleClicks = 0;
  // The script runs inside a message handler, so the dialog thread pumps its own messages here.
  // Each message is counted as a double click, if it is one for hWnd, before it is dispatched.
  CAppDriver::WaitUntil([&] {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == hWnd && msg.message == WM_LBUTTONDBLCLK) ++nDoubleClicks;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    // Keeps waiting until the clicks are done and the caller's condition holds, because the last
    // notification may arrive after ClickSettled returns.
    return bClicked && arrived();
  });
  // Joined even when the wait gave up, because the thread uses bClicked and hWnd from this frame.
  user.join();
  return nDoubleClicks;
}

TEST(CustomButton, EveryOneOfQuickClicksIsAClick) {
  // The second click of two reaches the button as a double click; a third is a plain one.
  for (int nClicks : {2, 3}) {
    SCOPED_TRACE(nClicks);
    RunDialog([&](CControlsDlg& d) {
      // The wait ends once the notifications add up to nClicks.
      EXPECT_EQ(ClickQuickly(d.m_btn, nClicks,
                             [&] { return d.m_nClicked + d.m_nDoubleClicked >= nClicks; }),
                1)
          << "the second click reaches the button as a double click";
      // Each mouse click, including the one that arrived as a double click, must be reported to
      // the dialog as BN_CLICKED.
      EXPECT_EQ(d.m_nClicked, nClicks);
      EXPECT_EQ(d.m_nDoubleClicked, 0);
      EXPECT_EQ(::GetCapture(), nullptr) << "the button let the mouse go after the last click";
      // The button must not be left in the pushed state after the last click.
      EXPECT_EQ(d.m_btn.SendMessage(BM_GETSTATE) & BST_PUSHED, 0);
    });
  }
}

TEST(CustomButton, SettersOnlyStoreAndTheCallersInvalidationRepaints) {
  RunDialog([](CControlsDlg& d) {
    d.m_btn.UpdateWindow();
    ::ValidateRect(d.m_btn, nullptr);
    d.m_btn.SetBackColor(RGB(255, 255, 255));
    d.m_btn.SetTextColor(RGB(0, 0, 0));
    // Unlike the static's setters, the button's leave no update region; only the Invalidate inside
    // Repaint shows the new face.
    EXPECT_FALSE(HasUpdateRegion(d.m_btn));
    Image image = Repaint(d.m_btn);
    // Row 3 at the middle is just inside the two-pixel frame and above the caption.
    EXPECT_EQ(image.At(image.width / 2, 3), RGB(255, 255, 255));
  });
}

// ---------------------------------------------------------------------------------------
// Custom edit

void ConfigurePermissionIdBox(CCustomEdit& ed) {
  // The base configuration every filter test starts from: filter mode 1 on, both letter cases
  // allowed, letters and digits only, no spaces. Later cases change one or two fields from here.
  ed.m_nFilterMode = 1;
  ed.m_bFilterOn = TRUE;
  ed.m_bAllowUpper = TRUE;
  ed.m_bAllowLower = TRUE;
  ed.m_bAcceptAll = FALSE;
  ed.m_bAllowSpace = FALSE;
  ed.m_bAlnumOnly = TRUE;
}

std::string TextOf(const CWnd& wnd) {
  char buffer[256] = {};
  // Text longer than 255 characters is cut to fit the buffer.
  wnd.GetWindowText(buffer, sizeof(buffer));
  return buffer;
}

// Sends each byte of chars as one WM_CHAR; returns those that reached the edit control.
std::vector<UINT> Type(CCustomEdit& ed, const std::string& chars) {
  g_charsReached.clear();
  // SendMessage is synchronous, so every character has reached or been refused by the recorder
  // before the vector is returned. lParam 1 is a repeat count of one.
  for (unsigned char c : chars) ed.SendMessage(WM_CHAR, c, 1);
  return g_charsReached;
}

struct CharCase {
  unsigned char c;
  bool reaches;
};

TEST(CustomEdit, PermissionIdBoxLetsThroughLettersDigitsAndEditingKeysOnly) {
  const CharCase cases[] = {
      {'A', true},   {'Z', true},   {'a', true},   {'z', true},   {'0', true},
      {'9', true},   {0x08, true},                 // backspace
      {0x03, true},  {0x16, true},  {0x18, true},  // copy, paste, cut
      {0x01, true},  {0x1B, true},  {0x7F, true},  // other control characters
      {0x09, false}, {0x0A, false}, {0x0B, false}, {0x0C, false}, {0x0D, false},
      {' ', false},  {'-', false},  {'_', false},  {'@', false},  {'~', false},
      {0x80, false}, {0xA0, false}, {0xB1, false}, {0xDF, false},  // half-width katakana
      {0x81, false}, {0x9F, false}, {0xE0, false}, {0xFC, false},  // lead bytes
  };
  RunDialog([&](CControlsDlg& d) {
    ConfigurePermissionIdBox(d.m_ed);
    for (const CharCase& k : cases) {
      // Each character is typed on its own, so one case cannot leave text that affects the next.
      std::vector<UINT> reached = Type(d.m_ed, std::string(1, static_cast<char>(k.c)));
      // What follows a refused lead byte is its trail byte: a backspace clears that state.
      Type(d.m_ed, "\b");
      EXPECT_EQ(reached.size(), k.reaches ? 1u : 0u) << "character 0x" << std::hex << int{k.c};
    }
  });
}

TEST(CustomEdit, TypedTextKeepsLettersAndDigitsAndDropsWholeDoubleByteCharacters) {
  RunDialog([](CControlsDlg& d) {
    ConfigurePermissionIdBox(d.m_ed);
    d.m_ed.SetWindowText("");
    // "ア" is 0x83 0x41: a refused lead byte takes its trail byte, an ASCII "A", with it.
    Type(d.m_ed,
         "aZ9 -_\xB1\x83\x41"
         "b\t\r");
    // a, Z and 9 pass; space, -, _ and 0xB1 are refused; the refused lead byte 0x83 takes 0x41
    // with it; b passes; tab and return are refused.
    EXPECT_EQ(TextOf(d.m_ed), "aZ9b");
    Type(d.m_ed,
         "\x83\x41\x83\x41"
         "c");
    // Each 0x83 takes only the 0x41 that follows it, so the c after the second pair still gets
    // through.
    EXPECT_EQ(TextOf(d.m_ed), "aZ9bc") << "only the byte right after a lead byte goes with it";
    Type(d.m_ed, "\x82\b");
    // The lone lead byte 0x82 is refused, and the backspace after it deletes the c typed before.
    EXPECT_EQ(TextOf(d.m_ed), "aZ9b") << "a backspace after a lone lead byte still edits";
    Type(d.m_ed, "\b");
    EXPECT_EQ(TextOf(d.m_ed), "aZ9");
  });
}

struct FilterCase {
  const char* name;
  std::function<void(CCustomEdit&)> configure;
  const char* typed;
  const char* reached;
};

TEST(CustomEdit, FilterFlagsDecideByCharacterClass) {
  // Each row states the typed bytes and the bytes that must reach the standard edit control after
  // its configure step.
  const FilterCase cases[] = {
      {"mode 0", [](CCustomEdit& e) { e.m_nFilterMode = 0; }, "A -\x82", "A -\x82"},
      {"filter off", [](CCustomEdit& e) { e.m_bFilterOn = FALSE; }, "A -\x82", "A -\x82"},
      {"accept all", [](CCustomEdit& e) { e.m_bAcceptAll = TRUE; }, "A -\x82", "A -\x82"},
      {"no upper", [](CCustomEdit& e) { e.m_bAllowUpper = FALSE; }, "AaZz1", "az1"},
      {"no lower", [](CCustomEdit& e) { e.m_bAllowLower = FALSE; }, "AaZz1", "AZ1"},
      {"spaces, alnum only", [](CCustomEdit& e) { e.m_bAllowSpace = TRUE; }, "a b\tc-", "ab\tc"},
      {"spaces, anything",
       [](CCustomEdit& e) {
         e.m_bAllowSpace = TRUE;
         e.m_bAlnumOnly = FALSE;
       },
       "a b\tc-\xB1", "a b\tc-\xB1"},
      {"no spaces, anything", [](CCustomEdit& e) { e.m_bAlnumOnly = FALSE; }, "a b\tc-\xB1\x82",
       "abc-\xB1"},
  };
  RunDialog([&](CControlsDlg& d) {
    for (const FilterCase& k : cases) {
      ConfigurePermissionIdBox(d.m_ed);
      k.configure(d.m_ed);
      std::vector<UINT> reached = Type(d.m_ed, k.typed);
      std::string text(reached.begin(), reached.end());
      EXPECT_EQ(text, k.reached) << k.name;
      Type(d.m_ed, "\b");  // ends a pending double-byte character
    }
  });
}

std::string ClipboardText(HWND hOwner) {
  std::string text;
  // An empty string means the clipboard could not be opened or held no CF_TEXT.
  if (!::OpenClipboard(hOwner)) return text;
  if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(::GlobalLock(h));
    ::GlobalUnlock(h);
  }
  ::CloseClipboard();
  return text;
}

// The cut text includes a hyphen and a space, which typing would refuse. Pasting puts them back,
// so the filter applies only to WM_CHAR input and not to pasted text.
TEST(CustomEdit, ClipboardShortcutsWorkAndPastedTextIsNotFiltered) {
  RunDialog([](CControlsDlg& d) {
    ConfigurePermissionIdBox(d.m_ed);
    d.m_ed.SetWindowText("x-y z");
    d.m_ed.SetSel(0, -1);
    Type(d.m_ed, "\x18");  // cut
    EXPECT_EQ(TextOf(d.m_ed), "");
    EXPECT_EQ(ClipboardText(d), "x-y z");
    Type(d.m_ed, "\x16");  // paste
    EXPECT_EQ(TextOf(d.m_ed), "x-y z");
    d.m_ed.SetWindowText("q1");
    d.m_ed.SetSel(0, -1);
    Type(d.m_ed, "\x03");  // copy
    EXPECT_EQ(ClipboardText(d), "q1");
  });
}

const COLORREF kEditFace = RGB(255, 255, 200);
const COLORREF kEditText = RGB(0, 0, 255);

TEST(CustomEdit, PaintsItsFaceAndItsTextFromTheFirstCharacter) {
  RunDialog([](CControlsDlg& d) {
    d.m_ed.m_crBack = kEditFace;
    d.m_ed.m_crText = kEditText;
    // Five X, 100 spaces and one X: long enough that moving the caret to the end scrolls the first
    // X out of view.
    std::string text = "XXXXX" + std::string(100, ' ') + "X";
    d.m_ed.SetFocus();
    d.m_ed.SetWindowText(text.c_str());
    d.m_ed.SetSel(static_cast<int>(text.size()), static_cast<int>(text.size()));
    d.m_ed.SendMessage(EM_SCROLLCARET);
    // Once the box loses the focus it shows its text from the first character again, even though
    // the caret had scrolled it.
    d.m_edOther.SetFocus();
    Image image = Repaint(d.m_ed);
    EXPECT_TRUE(OutlineIs(image, kEditFace));
    Box ink = InkBox(image, image.Whole(), kEditFace);
    ASSERT_FALSE(ink.Empty());
    EXPECT_LE(ink.left, 3) << "the scrolled-off start of the text is what shows";
    EXPECT_LE(ink.top, 4);
    EXPECT_GT(CountColour(image, image.Whole(), kEditText), 0);
  });
}

TEST(CustomEdit, FocusShowsBlackOnWhiteAndLeavingRestoresColoursAndDropsSelection) {
  RunDialog([](CControlsDlg& d) {
    d.m_ed.m_crBack = kEditFace;
    d.m_ed.m_crText = kEditText;
    d.m_ed.SetWindowText("abc");

    d.m_ed.SetFocus();
    // Gaining the focus saves the custom colours into the m_crSaved members and switches to black
    // on white.
    EXPECT_EQ(d.m_ed.m_crBack, RGB(255, 255, 255));
    EXPECT_EQ(d.m_ed.m_crText, RGB(0, 0, 0));
    EXPECT_EQ(d.m_ed.m_crSavedBack, kEditFace);
    EXPECT_EQ(d.m_ed.m_crSavedText, kEditText);
    Image focused = Repaint(d.m_ed);
    // A pixel just inside the bottom-right corner, clear of the short text, shows the white face.
    EXPECT_EQ(focused.At(focused.width - 2, focused.height - 2), RGB(255, 255, 255));

    d.m_ed.SetSel(0, -1);
    d.m_edOther.SetFocus();
    // Losing the focus restores the saved colours.
    EXPECT_EQ(d.m_ed.m_crBack, kEditFace);
    EXPECT_EQ(d.m_ed.m_crText, kEditText);
    DWORD start = 0;
    DWORD end = 0;
    // EM_GETSEL writes the start and end positions through the two pointers.
    d.m_ed.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, end) << "leaving the box removes the selection";
    Image left = Repaint(d.m_ed);
    EXPECT_TRUE(OutlineIs(left, kEditFace));
    EXPECT_GT(CountColour(left, left.Whole(), kEditText), 0);
  });
}

}  // namespace
