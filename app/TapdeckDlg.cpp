/*
 * Runs the keyboard window. The message map sends key clicks, command keys, the connection bar and
 * the worker's posted messages to their handlers. The constructor binds the settings, the network
 * client and the worker, which reports through the mailbox. OnInitDialog opens that mailbox on the
 * window, fetches the local address and fills the profile list, and the destructor ends the
 * worker. GetKey and KeyId map control IDs to buttons by position in keyboard::Keys(), which
 * m_keys mirrors one for one.
 */
#include "app/TapdeckDlg.h"

#include <shellapi.h>

#include "base/PathText.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/CommonSetupDlg.h"
#include "framework/String.h"
#include "framework/WinApp.h"
#include "resources/AppCaption.h"
#include "resources/resource.h"

namespace {

const char kHelpFileName[] = "PadloomHelp.chm";

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CTapdeckDlg, CDialogEx)
  ON_MESSAGE(WM_SYSCOMMAND, OnSysCommand)
  ON_MESSAGE(WM_PAINT, OnPaint)
  ON_MESSAGE(WM_QUERYDRAGICON, OnQueryDragIcon)
  ON_MESSAGE(WM_SHOWWINDOW, OnShowWindow)
  ON_MESSAGE(WM_TIMER, OnTimer)
  ON_MESSAGE(WM_ACTIVATE, OnActivate)
  ON_MESSAGE(WM_ENABLE, OnEnable)
  ON_BN_CLICKED(IDC_CONNECT, OnConnectToggle)
  ON_BN_CLICKED(IDC_EDIT_PROFILE, OnEditProfile)
  ON_STN_CLICKED(IDC_KEY_STATE_REFRESH, OnKeyStateRefreshClicked)
  ON_STN_CLICKED(IDC_KEY_RESTART, OnRestartClicked)
  ON_STN_CLICKED(IDC_KEY_POWER_OFF, OnPowerOffClicked)
  ON_MESSAGE(WM_DESTROY, OnDestroy)
  ON_MESSAGE(CWindowMailbox::kMsgRequestDone, OnRequestDoneMessage)
  ON_MESSAGE(CWindowMailbox::kMsgArmDeadline, OnArmDeadline)
  ON_MESSAGE(CWindowMailbox::kMsgDisarmDeadline, OnDisarmDeadline)
  ON_MESSAGE(CWindowMailbox::kMsgKeysDone, OnKeysDoneMessage)
  // Every key control but the command keys 1112, 1116 and 1117; the spacers among them
  // are ignored. The second of two quick clicks on a key arrives as a double click, and
  // is a key press all the same.
  ON_CONTROL_RANGE(STN_CLICKED, IDC_KEY_ESC, IDC_KEY_NUM_DECIMAL, OnKeyClicked)
  ON_CONTROL_RANGE(STN_CLICKED, IDC_KEY_NUM_ENTER, IDC_SPACER_RIGHT, OnKeyClicked)
  ON_CONTROL_RANGE(STN_CLICKED, IDC_KEY_MUHENKAN, IDC_KEY_KANA, OnKeyClicked)
  ON_CONTROL_RANGE(STN_DBLCLK, IDC_KEY_ESC, IDC_KEY_NUM_DECIMAL, OnKeyClicked)
  ON_CONTROL_RANGE(STN_DBLCLK, IDC_KEY_NUM_ENTER, IDC_SPACER_RIGHT, OnKeyClicked)
  ON_CONTROL_RANGE(STN_DBLCLK, IDC_KEY_MUHENKAN, IDC_KEY_KANA, OnKeyClicked)
END_MESSAGE_MAP()
// clang-format on

CTapdeckDlg::CTapdeckDlg()
    : CDialogEx(IDD_TAPDECK_DIALOG),
      m_hIcon(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME))),
      m_pCommonFile(CTapdeckFile::GetInstance()),
      m_pCommFile(CTaplineFile::GetInstance()),
      m_pLinkwire(CreateCLinkwire()),
      m_worker(*m_pLinkwire, *m_pCommonFile, m_mailbox),
      m_bEndedByUser(false),
      m_bSendingText(false),
      m_pSendTextDlg(nullptr),
      m_nCommand(kCommandNone),
      m_szRequest(),
      m_dwLocalAddress(0),
      m_bServerIsLocal(false),
      m_szPermitId(),
      m_bNumLockOn(false),
      m_bCapsLockOn(false) {}

// EndWorker closes the mailbox and the connection, then waits for the worker; if the worker does
// not finish, it ends the process.
CTapdeckDlg::~CTapdeckDlg() {
  EndWorker();
  m_pLinkwire = nullptr;
  m_pCommFile = nullptr;
  m_pCommonFile = nullptr;
}

CKeyButton* CTapdeckDlg::GetKey(int nID) {
  const keyboard::KeyDef* pDef = keyboard::FindKey(nID);
  // IDs outside the key table give null; callers such as ResetKeyDisplay use the result without
  // checking.
  if (pDef == nullptr) return nullptr;
  // The definition's offset in Keys() is the button's index in m_keys.
  return &m_keys[pDef - keyboard::Keys().data()];
}

// The inverse of GetKey: pKey must point into m_keys.
int CTapdeckDlg::KeyId(const CKeyButton* pKey) const { return keyboard::Keys()[pKey - m_keys].id; }

void CTapdeckDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CONNECT, m_btnConnect);
  DDX_Control(pDX, IDC_PROFILE, m_cbProfile);
  DDX_Control(pDX, IDC_EDIT_PROFILE, m_btnEdit);
  DDX_Control(pDX, IDC_FOCUS_HOLDER, m_edFocus);
  DDX_Control(pDX, IDC_STATUS, m_stStatus);
  // Binds each control in table order, so m_keys[i] is control Keys()[i].id.
  for (size_t i = 0; i < keyboard::Keys().size(); ++i) {
    DDX_Control(pDX, keyboard::Keys()[i].id, m_keys[i]);
  }
}

BOOL CTapdeckDlg::OnInitDialog() {
  // The base call runs DoDataExchange, so the controls are bound before FillProfileList touches
  // them.
  CDialogEx::OnInitDialog();

  HMENU hSysMenu = GetSystemMenu(FALSE);
  if (hSysMenu != nullptr) {
    AppendSystemMenuCommand(hSysMenu, IDS_MENU_COMMON_SETUP, IDM_COMMON_SETUP);
    AppendSystemMenuCommand(hSysMenu, IDS_MENU_HELP, IDM_HELP);
    AppendSystemMenuCommand(hSysMenu, IDS_MENU_ABOUT, IDM_ABOUT);
    AppendSystemMenuCommand(hSysMenu, IDS_MENU_SEND_TEXT, IDM_SEND_TEXT);
    AppendSystemMenuCommand(hSysMenu, IDS_MENU_WAKE, IDM_WAKE);
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  // The worker can post to the window only from here on; OnDestroy and EndWorker close the mailbox
  // again.
  m_mailbox.Open(m_hWnd);

  // Fetched once: every connect compares the server's address with it.
  m_dwLocalAddress = m_pLinkwire->GetLocalAddress();
  // If both lookups give 0, ConnectSelectedProfile treats every server as this computer.
  if (m_dwLocalAddress == 0) m_dwLocalAddress = m_pLinkwire->GetHostAddress();

  FillProfileList();
  return TRUE;
}

void CTapdeckDlg::AppendSystemMenuCommand(HMENU hMenu, UINT nStringId, UINT nCommand) {
  CString text;
  // A string that cannot be loaded, or is empty, skips both the separator and the item.
  if (!text.LoadString(nStringId) || text.IsEmpty()) return;
  ::AppendMenuA(hMenu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(hMenu, MF_STRING, nCommand, text);
}

LRESULT CTapdeckDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // A refusal keeps the window open and swallows WM_CLOSE.
    if (MessageBox("アプリを終了しますか？", kAppCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      // The send-text window, when open, keeps the focus.
      if (m_pSendTextDlg == nullptr) m_btnConnect.SetFocus();
      return 0;
    }
    // The window ends once the send-text window's own loop has ended; a text still being
    // sent is ended with the worker.
    if (m_pSendTextDlg != nullptr) m_pSendTextDlg->EndDialog(IDCANCEL);
  }
  // A confirmed WM_CLOSE goes on to the default handling, like every other message.
  return CDialogEx::WindowProc(message, wParam, lParam);
}

LRESULT CTapdeckDlg::OnSysCommand(WPARAM wParam, LPARAM lParam) {
  // The low four bits of a system command are used by the system, so they are masked before the
  // comparison.
  switch (wParam & 0xFFF0) {
    case IDM_ABOUT: {
      CAboutDlg dlg;
      dlg.DoModal();
      return 0;
    }
    case IDM_COMMON_SETUP: {
      // Nothing here is refreshed afterwards: every user of these settings reads them
      // when it needs them.
      CCommonSetupDlg dlg;
      dlg.DoModal();
      return 0;
    }
    case IDM_HELP:
      OpenHelp();
      return 0;
    case IDM_SEND_TEXT:
      OnSendTextCommand();
      return 0;
    case IDM_WAKE:
      OnWakeCommand();
      return 0;
    default:
      // Every other system command, such as move or close, gets the default handling.
      return DefWindowProc(WM_SYSCOMMAND, wParam, lParam);
  }
}

// The help file beside the program; a file of the same name in the current folder is not
// the program's.
void CTapdeckDlg::OpenHelp() {
  char szPath[kMaxPathText];
  // If no path is found, nothing is opened.
  if (!PathBesideProgram(kHelpFileName, szPath)) return;
  ::ShellExecuteA(m_hWnd, "open", szPath, nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT CTapdeckDlg::OnPaint(WPARAM wParam, LPARAM lParam) {
  // Draws the icon only while the window is minimized, centred; the +1 rounds the odd half up. A
  // 37-pixel-wide client area with a 32-pixel icon gives x = (5+1)/2 = 3.
  if (!IsIconic()) return DefWindowProc(WM_PAINT, wParam, lParam);
  CPaintDC dc(m_hWnd);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()));
  int cxIcon = ::GetSystemMetrics(SM_CXICON);
  int cyIcon = ::GetSystemMetrics(SM_CYICON);
  CRect rect;
  GetClientRect(&rect);
  dc.DrawIcon((rect.Width() - cxIcon + 1) / 2, (rect.Height() - cyIcon + 1) / 2, m_hIcon);
  return 0;
}

LRESULT CTapdeckDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hIcon); }

LRESULT CTapdeckDlg::OnShowWindow(WPARAM wParam, LPARAM lParam) {
  LRESULT result = DefWindowProc(WM_SHOWWINDOW, wParam, lParam);
  // The focus moves after the default handling has shown the window.
  m_btnConnect.SetFocus();
  return result;
}

LRESULT CTapdeckDlg::OnTimer(WPARAM wParam, LPARAM lParam) {
  // The worker arms this deadline through OnArmDeadline. Killing it first makes it fire once;
  // closing the connection wakes a run that is waiting for a reply.
  if (wParam == kRecvDeadlineTimer) {
    KillTimer(kRecvDeadlineTimer);
    CloseConnection();
  }
  return DefWindowProc(WM_TIMER, wParam, lParam);
}

LRESULT CTapdeckDlg::OnDestroy(WPARAM wParam, LPARAM lParam) {
  // After this the worker can no longer post to a window that is being destroyed.
  m_mailbox.Close();
  return DefWindowProc(WM_DESTROY, wParam, lParam);
}
