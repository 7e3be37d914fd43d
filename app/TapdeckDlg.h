// CTapdeckDlg: the program's one window, the on-screen keyboard under its connection
// bar. Its operations are spread over the rooms that own them: the bar, the request
// worker, key presses and the display state of the keys each define theirs in files of
// their own; this header is the one place that declares them all.
#pragma once

#include <cstddef>
#include <memory>

#include "controls/CustomButton.h"
#include "controls/CustomStatic.h"
#include "framework/Array.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/Gdi.h"
#include "keyboard/KeyButton.h"
#include "keyboard/KeyTable.h"
#include "linkwire/Linkwire.h"
#include "settings/SettingsFiles.h"

class CWorkerMailbox;

class CTapdeckDlg : public CDialogEx {
 public:
  CTapdeckDlg();
  ~CTapdeckDlg() override;

  // The worker's receive deadline: a timer on this window, which closes the connection.
  static constexpr UINT_PTR kRecvDeadlineTimer = 10;
  static constexpr COLORREF kBackgroundColor = RGB(105, 105, 105);
  // What a worker posts to this window: its outcome (lParam: a RequestOutcome that the
  // window frees), and the arming (wParam: milliseconds) and disarming of the deadline.
  static constexpr UINT kMsgRequestDone = WM_APP + 16;
  static constexpr UINT kMsgArmDeadline = WM_APP + 17;
  static constexpr UINT kMsgDisarmDeadline = WM_APP + 18;
  // Size of the buffer that ReleaseLatchedKeys writes the key names into.
  static constexpr std::size_t kKeyNamesSize = 4096;

  // The key control with this id, or null when the id is not a key.
  CKeyButton* GetKey(int nID);

  // Connection bar.
  void FillProfileList();
  void OnConnectToggle();
  void OnEditProfile();

  // Request worker: one request at a time on a thread of its own, started only on this
  // window's thread while m_hThread is null. The thread works on a copy of the pending
  // request and posts its outcome here, where OnRequestDone acts on it.
  BOOL ConnectSelectedProfile();
  BOOL StartWorker();
  static DWORD WINAPI RequestWorkerProc(LPVOID pStart);  // pStart: what StartWorker made
  BOOL OnRequestDone(const short* pCommand, const int* pResult, const char* pPayload);
  BOOL CloseConnection();

  // Key-state refresh and power requests.
  void RequestKeyState(const char* pBeep);
  void RequestPower(CKeyButton* pKey, const short* pKind);
  // Sounds the key beep when "PermitBeep" is set.
  void BeepIfPermitted();
  // Makes the key-state query (command 3, the NumLock and CapsLock codes) pending.
  void SetKeyStateRequest();

  // Key presses and modifier latching.
  void KeyPress(CKeyButton* pKey, const short& nOption);
  void UnlatchKey(CKeyButton* pKey);
  // A click on a key control other than the three command keys.
  void OnKeyClicked(UINT nID);

  // The keyboard filter: physical keys act on the on-screen keys, never on the dialog.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Display state of the keys.
  void ResetKeyDisplay();
  void ApplyNumLockState(char cState);
  BOOL ReleaseLatchedKeys(char* pszKeyNames);
  void SetKeyInactive(CKeyButton* pKey);

  HICON m_hIcon;
  CTapdeckFile* m_pCommonFile;  // not owned
  CTaplineFile* m_pCommFile;    // not owned
  CLinkwire* m_pLinkwire;       // lives until the program ends
  HANDLE m_hThread;             // the running worker; null while no request is in progress
  DWORD m_dwThreadId;
  short m_nCommand;  // pending command; 9: none
  char m_szRequest[512];
  DWORD m_dwLocalAddress;  // this computer's IPv4 address, host order; 0: none found
  bool m_bServerIsLocal;
  char m_szPermitId[512];
  bool m_bNumLockOn;
  bool m_bCapsLockOn;
  CArray<CKeyButton*, CKeyButton* const&> m_arrPressedKeys;  // latched keys, not owned
  CBrush m_brBackground;
  CCustomButton m_btnConnect;
  CComboBox m_cbProfile;
  CCustomButton m_btnEdit;
  CEdit m_edFocus;
  CCustomStatic m_stStatus;
  // The keys, in the order of keyboard::Keys().
  CKeyButton m_keys[keyboard::kKeyCount];

  // Where the running worker posts to this window; closed when the window goes, after
  // which a worker's outcome is freed by the worker itself.
  std::shared_ptr<CWorkerMailbox> m_pMailbox;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnQueryDragIcon(WPARAM wParam, LPARAM lParam);
  LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam);
  LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
  LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);
  LRESULT OnRequestDoneMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnArmDeadline(WPARAM wParam, LPARAM lParam);
  LRESULT OnDisarmDeadline(WPARAM wParam, LPARAM lParam);
  void OnKeyStateRefreshClicked();
  void OnRestartClicked();
  void OnPowerOffClicked();

  DECLARE_MESSAGE_MAP()

 private:
  void AppendSystemMenuCommand(HMENU hMenu, UINT nStringId, UINT nCommand);
  void ToggleModifier(CKeyButton* pKey);
  bool IsPhysicalKeyboardPermitted();
  void OnEnterKey();
  bool OnPhysicalKeyUp(const keyboard::PhysicalKey& physical);
  void OpenHelp();
  // Shows text in the status line, in red when it reports a failure.
  void ShowStatus(const char* pszText, bool bFailure);
  // Closes the mailbox and frees the outcomes still waiting in the queue.
  void CloseMailbox();
  // Teardown of the worker: wakes a worker that still waits and lets it end.
  void EndWorker();
};
