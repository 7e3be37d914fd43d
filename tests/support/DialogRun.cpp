#include "tests/support/DialogRun.h"

#include <commctrl.h>

#include "tests/support/AppDriver.h"

namespace {

// The common controls, as the program makes them ready at start-up: the send-text
// window's progress bar is one.
const bool g_bCommonControls = [] {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
  return ::InitCommonControlsEx(&icc) != FALSE;
}();

// A capture made on the window's own thread, inside a message sent to the window: no paint
// of that thread can run meanwhile.
struct CaptureRequest {
  HWND hWnd;
  Image image;
};

const UINT g_nCaptureMessage = ::RegisterWindowMessageA("DialogRun.Capture");

LRESULT CALLBACK CaptureHook(int nCode, WPARAM wParam, LPARAM lParam) {
  const CWPSTRUCT* pMessage = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (nCode == HC_ACTION && pMessage->message == g_nCaptureMessage) {
    CaptureRequest* pRequest = reinterpret_cast<CaptureRequest*>(pMessage->lParam);
    ::RedrawWindow(pRequest->hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    pRequest->image = CaptureWindow(pRequest->hWnd);
  }
  return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

}  // namespace

CDialogRun::CDialogRun(CDialog& dlg) {
  m_thread = std::thread([this, &dlg] {
    m_nThreadId = ::GetCurrentThreadId();
    m_nResult = dlg.DoModal();
    m_bEnded = true;
  });
  WaitFor([&] {
    std::vector<HWND> dialogs = ThreadDialogs();
    if (!dialogs.empty()) m_hWnd = dialogs.front();
    return m_hWnd != nullptr || m_bEnded;
  });
}

CDialogRun::~CDialogRun() {
  if (!m_bEnded && m_hWnd != nullptr) {
    // A box or browser left open by a failed test goes first.
    for (HWND hOther : ThreadDialogs()) {
      if (hOther != m_hWnd) ::PostMessageA(hOther, WM_COMMAND, IDCANCEL, 0);
    }
    ::PostMessageA(m_hWnd, WM_COMMAND, IDCANCEL, 0);
  }
  if (m_thread.joinable()) m_thread.join();
}

INT_PTR CDialogRun::Result() {
  if (!WaitFor([&] { return m_bEnded.load(); })) return -2;
  if (m_thread.joinable()) m_thread.join();
  return m_nResult;
}

std::vector<HWND> CDialogRun::ThreadDialogs() const {
  std::vector<HWND> found;
  if (m_nThreadId == 0) return found;
  ::EnumThreadWindows(
      m_nThreadId,
      [](HWND hWnd, LPARAM lParam) -> BOOL {
        if (::IsWindowVisible(hWnd) && CAppDriver::ClassName(hWnd) == "#32770") {
          reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  // The dialog first: the others are owned by it.
  std::vector<HWND> ordered;
  for (HWND hWnd : found) {
    if (::GetWindow(hWnd, GW_OWNER) == nullptr)
      ordered.insert(ordered.begin(), hWnd);
    else
      ordered.push_back(hWnd);
  }
  return ordered;
}

HWND CDialogRun::Focus() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  if (!::GetGUIThreadInfo(m_nThreadId, &info)) return nullptr;
  return info.hwndFocus;
}

bool CDialogRun::WaitForFocus(int nId) const {
  // A dialog that has ended has neither the item nor a focus.
  return WaitFor([&] {
    HWND hItem = Item(nId);
    return hItem != nullptr && Focus() == hItem;
  });
}

HWND CDialogRun::WaitForOtherDialog() const {
  HWND hOther = nullptr;
  WaitFor([&] {
    for (HWND hWnd : ThreadDialogs()) {
      if (hWnd != m_hWnd) hOther = hWnd;
    }
    return hOther != nullptr;
  });
  return hOther;
}

CDialogRun::MessageBoxSeen CDialogRun::WaitForMessageBox() const {
  MessageBoxSeen seen;
  HWND hBox = nullptr;
  WaitFor([&] {
    for (HWND hWnd : ThreadDialogs()) {
      if (hWnd != m_hWnd && ::GetDlgItem(hWnd, 0xFFFF) != nullptr) hBox = hWnd;
    }
    return hBox != nullptr;
  });
  if (hBox == nullptr) return seen;
  seen.hWnd = hBox;
  seen.text = TextOf(::GetDlgItem(hBox, 0xFFFF));
  seen.caption = TextOf(hBox);
  seen.ownedByDialog = ::GetWindow(hBox, GW_OWNER) == m_hWnd;
  const HICON hError = ::LoadIconA(nullptr, IDI_ERROR);
  for (HWND hChild = ::GetWindow(hBox, GW_CHILD); hChild != nullptr;
       hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    if ((::GetWindowLongA(hChild, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        reinterpret_cast<HICON>(::SendMessageA(hChild, STM_GETICON, 0, 0)) == hError) {
      seen.errorIcon = true;
    }
  }
  return seen;
}

void CDialogRun::BringToFront() const {
  HWND hTop = m_hWnd;
  for (HWND hWnd : ThreadDialogs()) hTop = hWnd;  // a box or browser is in front
  ::SetForegroundWindow(hTop);
  WaitFor([&] { return ::GetForegroundWindow() == hTop; });
}

void CDialogRun::PressKey(WORD vk) const {
  BringToFront();
  CAppDriver::PressKey(vk);
}

void CDialogRun::PressWithCtrl(WORD vk) const {
  BringToFront();
  CAppDriver::SendKeys({{VK_CONTROL, false}, {vk, false}, {vk, true}, {VK_CONTROL, true}});
}

void CDialogRun::Type(const char* pszText) const {
  for (const char* p = pszText; *p != '\0'; ++p) {
    PressKey(static_cast<WORD>(LOBYTE(::VkKeyScanA(*p))));
  }
}

void CDialogRun::Click(int nId, int nClicks) const {
  BringToFront();
  CAppDriver::ClickSettled(Item(nId), nClicks);
}

std::string TextOf(HWND hWnd) {
  char szText[4096] = {};
  ::GetWindowTextA(hWnd, szText, sizeof szText);
  return szText;
}

Image Repainted(HWND hWnd) {
  // Copied from another thread, a paint that the dialog's thread began meanwhile (its own,
  // which without WS_CLIPCHILDREN covers the controls, or the control's) could be caught
  // half done: the control is painted and copied on the dialog's thread.
  const DWORD nThreadId = ::GetWindowThreadProcessId(hWnd, nullptr);
  HHOOK hHook = ::SetWindowsHookExA(WH_CALLWNDPROC, CaptureHook, nullptr, nThreadId);
  CaptureRequest request = {hWnd, Image()};
  ::SendMessageA(hWnd, g_nCaptureMessage, 0, reinterpret_cast<LPARAM>(&request));
  if (hHook != nullptr) ::UnhookWindowsHookEx(hHook);
  return request.image;
}
