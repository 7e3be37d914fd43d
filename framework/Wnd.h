// CWnd: a C++ object bound to one window. Messages reach the object through its
// per-class message map; notifications that a child sends its parent (owner-draw,
// colours) are first offered to the child's own object.
#pragma once

#include <windows.h>

class CWnd;

typedef LRESULT (CWnd::*WndMsgHandler)(WPARAM, LPARAM);
typedef void (CWnd::*WndVoidHandler)();
typedef void (CWnd::*WndRangeHandler)(UINT);

enum class MessageSig {
  End,      // terminates an entry list
  Raw,      // LRESULT Handler(WPARAM, LPARAM)
  Void,     // void Handler(); the message's result is 0
  Command,  // void Handler(): a WM_COMMAND notification from one control id
  Range,    // void Handler(UINT id): a WM_COMMAND notification from a range of ids
};

struct MessageMapEntry {
  UINT message;
  UINT code;  // notification code, for WM_COMMAND entries
  UINT idFirst;
  UINT idLast;
  MessageSig sig;
  WndMsgHandler raw;
  WndVoidHandler plain;
  WndRangeHandler range;
};

struct MessageMap {
  const MessageMap* base;
  const MessageMapEntry* entries;
};

// In the class: DECLARE_MESSAGE_MAP(). In its source file:
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialogEx)
//     ON_MESSAGE(WM_TIMER, OnTimer)
//     ON_BN_CLICKED(IDC_CONNECT, OnConnectToggle)
//   END_MESSAGE_MAP()
// clang-format off
#define DECLARE_MESSAGE_MAP()                                                       \
 protected:                                                                         \
  static const MessageMap* GetThisMessageMap();                                     \
  const MessageMap* GetMessageMap() const override { return GetThisMessageMap(); }

#define BEGIN_MESSAGE_MAP(cls, baseCls)                                             \
  const MessageMap* cls::GetThisMessageMap() {                                      \
    typedef cls ThisClass;                                                          \
    typedef baseCls TheBaseClass;                                                   \
    static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                           \
      {0, 0, 0, 0, MessageSig::End, nullptr, nullptr, nullptr}};                    \
    static const MessageMap map = {TheBaseClass::GetThisMessageMap(), entries};     \
    return &map;                                                                    \
  }

#define ON_MESSAGE(msg, fn)                                                         \
  {msg, 0, 0, 0, MessageSig::Raw,                                                   \
   static_cast<WndMsgHandler>(&ThisClass::fn), nullptr, nullptr},
#define ON_MESSAGE_VOID(msg, fn)                                                    \
  {msg, 0, 0, 0, MessageSig::Void,                                                  \
   nullptr, static_cast<WndVoidHandler>(&ThisClass::fn), nullptr},
#define ON_CONTROL(code, id, fn)                                                    \
  {WM_COMMAND, code, id, id, MessageSig::Command,                                   \
   nullptr, static_cast<WndVoidHandler>(&ThisClass::fn), nullptr},
#define ON_CONTROL_RANGE(code, first, last, fn)                                     \
  {WM_COMMAND, code, first, last, MessageSig::Range,                                \
   nullptr, nullptr, static_cast<WndRangeHandler>(&ThisClass::fn)},
#define ON_COMMAND(id, fn) ON_CONTROL(0, id, fn)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
// clang-format on

class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // The object bound to a window of this process, or null for a window that has none.
  static CWnd* FromHandlePermanent(HWND hWnd);

  // Binds this object to an existing window: its messages go through WindowProc, and
  // what the object does not handle goes on to the window's previous procedure.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // The message path: message map, then the previous procedure.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // A notification that this control sent its parent (WM_DRAWITEM, WM_CTLCOLOR*,
  // WM_COMMAND), offered back to the control first. TRUE: handled, *pResult is the answer.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // The handling the window had before it was bound to this object.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // Thin forwards to the window functions.
  // Shows text without a lead byte that ends it alone (WholeCharacters).
  void SetWindowText(const char* text);
  int GetWindowText(char* buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  HWND GetDlgItem(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
  }
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, nullptr);
  }
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
  HFONT GetFont() const {
    return reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  }
  HICON SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(::SendMessageA(
        m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
  }
  HMENU GetSystemMenu(BOOL bRevert) const { return ::GetSystemMenu(m_hWnd, bRevert); }
  // A message box owned by this window.
  int MessageBox(const char* text, const char* caption, UINT type) {
    return ::MessageBoxA(m_hWnd, text, caption, type);
  }

 protected:
  static const MessageMap* GetThisMessageMap();
  virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }

  // Runs the message-map entry for this message, if any. TRUE when one handled it.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Called when the window is gone (after WM_NCDESTROY); the object is unbound.
  virtual void PostNcDestroy() {}

  void Attach(HWND hWnd);
  void Detach();

 private:
  static LRESULT CALLBACK StaticWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  static BOOL ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

  WNDPROC m_pfnSuper = nullptr;
};
