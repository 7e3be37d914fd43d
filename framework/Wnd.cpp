/*
 * Binds a CWnd object to a window by storing the object's pointer in a window property and
 * swapping in StaticWindowProc, which looks the object up for each message. WindowProc sends each
 * message through OnWndMsg: first any child notification goes to the child's object, then the
 * message maps are walked from the most derived class down. Anything left goes to the saved
 * procedure.
 */
#include "framework/Wnd.h"

#include "framework/String.h"

namespace {

// The window property that holds a window's CWnd object.
const char kObjectProperty[] = "Tapdeck.CWnd";

// Any other message matches on the message alone. A WM_COMMAND entry also needs the notification
// code in HIWORD and the control id in LOWORD within idFirst..idLast. For example, BN_CLICKED from
// id 1005 matches ON_BN_CLICKED(1005, ...).
bool Matches(const MessageMapEntry& e, UINT message, WPARAM wParam) {
  if (e.message != message) return false;
  if (message != WM_COMMAND) return true;
  UINT id = LOWORD(wParam);
  return e.code == HIWORD(wParam) && id >= e.idFirst && id <= e.idLast;
}

}  // namespace

// Its null base ends the map walk in OnWndMsg.
const MessageMap* CWnd::GetThisMessageMap() {
  static const MessageMapEntry entries[] = {
      {0, 0, 0, 0, MessageSig::End, nullptr, nullptr, nullptr}};
  static const MessageMap map = {nullptr, entries};
  return &map;
}

CWnd::~CWnd() {
  // A window that outlives its object must not call into freed memory.
  if (m_hWnd != nullptr && m_pfnSuper != nullptr) UnsubclassWindow();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  return static_cast<CWnd*>(::GetPropA(hWnd, kObjectProperty));
}

void CWnd::Attach(HWND hWnd) {
  m_hWnd = hWnd;
  ::SetPropA(hWnd, kObjectProperty, this);
}

void CWnd::Detach() {
  if (m_hWnd != nullptr) ::RemovePropA(m_hWnd, kObjectProperty);
  m_hWnd = nullptr;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // Refuses a null window, an object already bound, and a window another object already holds.
  if (hWnd == nullptr || m_hWnd != nullptr || FromHandlePermanent(hWnd) != nullptr) return FALSE;
  // The property is set before the procedure is swapped, so StaticWindowProc finds the object from
  // the first message on.
  Attach(hWnd);
  m_pfnSuper = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StaticWindowProc)));
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  return SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)));
}

HWND CWnd::UnsubclassWindow() {
  HWND hWnd = m_hWnd;
  if (hWnd == nullptr) return nullptr;
  if (m_pfnSuper != nullptr) {
    ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
  }
  Detach();
  return hWnd;
}

LRESULT CALLBACK CWnd::StaticWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = FromHandlePermanent(hWnd);
  if (pWnd == nullptr) return ::DefWindowProcA(hWnd, message, wParam, lParam);
  if (message != WM_NCDESTROY) return pWnd->WindowProc(message, wParam, lParam);

  // The handler runs first. Then the old procedure and property are removed, and only after that
  // does PostNcDestroy run, so an override may delete the object.
  LRESULT result = pWnd->WindowProc(message, wParam, lParam);
  pWnd->UnsubclassWindow();
  pWnd->PostNcDestroy();
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper != nullptr) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (OnWndMsg(message, wParam, lParam, &result)) return result;
  return DefWindowProc(message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

void CWnd::SetWindowText(const char* text) {
  ::SetWindowTextA(m_hWnd, WholeCharacters(text).c_str());
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  HWND hChild = nullptr;
  if (message == WM_DRAWITEM) {
    // WM_CTLCOLOR* and WM_COMMAND carry the control's handle in lParam. It is null for menu
    // commands, which then find no object.
    hChild = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
  } else if ((message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
             message == WM_COMMAND) {
    hChild = reinterpret_cast<HWND>(lParam);
  }
  CWnd* pChild = FromHandlePermanent(hChild);
  return pChild != nullptr && pChild->OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (ReflectToChild(message, wParam, lParam, pResult)) return TRUE;

  for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base) {
    // The first matching entry wins, and a derived map is searched before its base, so a derived
    // entry hides the base's entry for the same message.
    for (const MessageMapEntry* e = map->entries; e->sig != MessageSig::End; ++e) {
      if (!Matches(*e, message, wParam)) continue;
      switch (e->sig) {
        case MessageSig::Raw:
          *pResult = (this->*(e->raw))(wParam, lParam);
          break;
        case MessageSig::Void:
        case MessageSig::Command:
          (this->*(e->plain))();
          *pResult = 0;
          break;
        case MessageSig::Range:
          (this->*(e->range))(LOWORD(wParam));
          *pResult = 0;
          break;
        case MessageSig::End:
          break;
      }
      return TRUE;
    }
  }
  return FALSE;
}
