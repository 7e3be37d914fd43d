/*
 * Styles the about box and opens its web address on a click. OnInitDialog gives the three texts a
 * bold font in kFace, their text colours and the box's face colour, then styles the close button.
 * A click on the address text reads its window text and passes it to the shell to open.
 */
#include "dialogs/AboutDlg.h"

#include <shellapi.h>

#include <string>

#include "controls/Colors.h"
#include "controls/ControlLook.h"
#include "resources/resource.h"

namespace {

// The face the font mapper is asked for; without it, it picks a Shift-JIS font.
const char kFace[] = "Meisyo UI";

}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialogEx)
ON_STN_CLICKED(IDC_ABOUT_WEB_ADDRESS, OnClickWebAddress)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialogEx(IDD_ABOUTBOX) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ABOUT_ICON, m_stIcon);
  DDX_Control(pDX, IDC_ABOUT_TITLE, m_stTitle);
  DDX_Control(pDX, IDC_ABOUT_COPYRIGHT, m_stCopyright);
  DDX_Control(pDX, IDC_ABOUT_WEB_ADDRESS, m_stWebAddress);
  DDX_Control(pDX, IDOK, m_btnClose);
}

BOOL CAboutDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  SetBackgroundColor(colors::kAboutFace);

  const struct {
    CCustomStatic& text;
    int points;
    BOOL underline;
    COLORREF color;
  } texts[] = {
      {m_stTitle, 11, FALSE, colors::kBlack},
      {m_stCopyright, 10, FALSE, colors::kBlack},
      {m_stWebAddress, 10, TRUE, colors::kLinkText},
  };
  for (const auto& t : texts) {
    // SetTextColor and SetBackColor repaint only on a change, so the Invalidate below makes each
    // text repaint in every case, new font included.
    t.text.SetFontSpec(t.points, FW_BOLD, t.underline, kFace);
    t.text.SetTextColor(t.color);
    t.text.SetBackColor(colors::kAboutFace);
    t.text.Invalidate();
  }
  m_btnClose.SetFontSpec(9, FW_NORMAL, FALSE, kFace);
  // The button's setters only store, so the Invalidate below is what shows its new look.
  m_btnClose.SetBackColor(colors::kWhite);
  m_btnClose.Invalidate();
  return TRUE;
}

void CAboutDlg::OnClickWebAddress() {
  const std::string strAddress = GetWindowTextString(m_stWebAddress);
  ::ShellExecuteA(m_hWnd, "open", strAddress.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // Posting WM_CLOSE lets the click handler return before the box closes.
  PostMessage(WM_CLOSE);
}
