// CTapdeckDlg: the program's one window, the on-screen keyboard under its connection bar.
// Its operations are defined in the files of app/ named for their concern: the window
// itself (TapdeckDlg.cpp), the connection bar, the key presses, the display state of the
// keys, the physical keyboard, the command keys, the request worker's window side, the
// sending of a text and the waking of a computer.
#pragma once

#include <cstddef>
#include <string>

#include "app/WindowMailbox.h"
#include "controls/CustomButton.h"
#include "controls/CustomStatic.h"
#include "controls/KeyButton.h"
#include "dialogs/SendTextDlg.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "keyboard/KeyCombination.h"
#include "keyboard/KeyTable.h"
#include "keyboard/PhysicalKeys.h"
#include "linkwire/Linkwire.h"
#include "remote/OutcomeMeaning.h"
#include "remote/RequestWorker.h"
#include "settings/SettingsFiles.h"

class CTapdeckDlg : public CDialogEx, private CTextSender {
 public:
  CTapdeckDlg();
  ~CTapdeckDlg() override;

  // The worker's receive deadline: a timer on this window, which closes the connection.
  static constexpr UINT_PTR kRecvDeadlineTimer = 10;
  // Size of the buffer that ReleaseLatchedKeys writes the key names into.
  static constexpr std::size_t kKeyNamesSize = 4096;

  // The key control with this id, or null when the id is not a key.
  CKeyButton* GetKey(int nID);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The keyboard filter: physical keys act on the on-screen keys, never on the dialog.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  DECLARE_MESSAGE_MAP()

 private:
  // The in-process tests' window, which lets them reach what they check.
  friend class CScriptedDlg;

  // The window (TapdeckDlg.cpp).
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnQueryDragIcon(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam);
  LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
  LRESULT OnDestroy(WPARAM wParam, LPARAM lParam);
  void AppendSystemMenuCommand(HMENU hMenu, UINT nStringId, UINT nCommand);
  void OpenHelp();
  // The control id of one of m_keys.
  int KeyId(const CKeyButton* pKey) const;

  // Connection bar (ConnectionBar.cpp).
  void FillProfileList();
  void OnConnectToggle();
  void OnEditProfile();
  // Enables the connect button, the profile list and the edit button.
  void EnableConnectionBar();
  // The connect button's caption and colours while connected or not.
  void ShowConnectButton(bool bConnected);
  static constexpr char kConnectedCaption[] = "入";
  static constexpr char kDisconnectedCaption[] = "切";
  // Shows text in the status line, in red when it reports a failure.
  void ShowStatus(const char* pszText, bool bFailure);

  // Request worker, window side (RequestWorkerSide.cpp): one request at a time on the
  // worker's thread, started only on this window's thread while none is in progress. The
  // worker carries a copy of the pending request; OnRequestDone acts on its outcome here.
  BOOL ConnectSelectedProfile();
  BOOL StartWorker();
  // end tells how the request's exchange ended (a lost or garbled connection closes).
  BOOL OnRequestDone(const short* pCommand, const int* pResult, const char* pPayload,
                     ExchangeEnd end);
  // Carries out what an outcome means: keys, connection, key states, status line, bar and
  // the key-state request that follows, in that order. pszKeyNames: the keys pressed.
  void ApplyOutcome(const OutcomeMeaning& meaning, const char* pszKeyNames);
  BOOL CloseConnection();
  LRESULT OnRequestDoneMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnArmDeadline(WPARAM wParam, LPARAM lParam);
  LRESULT OnDisarmDeadline(WPARAM wParam, LPARAM lParam);
  // Teardown of the worker: wakes a run that still waits and lets it end.
  void EndWorker();

  // Key-state refresh and power requests (CommandKeys.cpp).
  void RequestKeyState(const char* pBeep);
  void RequestPower(CKeyButton* pKey, const short* pKind);
  // Makes the key-state query (command 3, the NumLock and CapsLock codes) pending.
  void SetKeyStateRequest();
  void OnKeyStateRefreshClicked();
  void OnRestartClicked();
  void OnPowerOffClicked();

  // Key presses and modifier latching (KeyPresses.cpp).
  void KeyPress(CKeyButton* pKey, const short& nOption);
  void UnlatchKey(CKeyButton* pKey);
  // A click on a key control other than the three command keys.
  void OnKeyClicked(UINT nID);
  void ToggleModifier(CKeyButton* pKey);
  // The key beep, when "PermitBeep" is set: its duration and frequency are read at each
  // beep, and it sounds through SoundBeep.
  void BeepIfPermitted();
  virtual void SoundBeep(int nFrequency, int nDuration);

  // Sending a text from the send-text window (SendText.cpp): one run of the worker for
  // the whole text, which the window follows and whose end it reports.
  void OnSendTextCommand();
  bool StartSendingText(const std::string& strText) override;
  void CancelSendingText() override;
  LRESULT OnKeysDoneMessage(WPARAM wParam, LPARAM lParam);
  // Acts on the end of a text's run, taken from the worker.
  void OnTextSent(const KeySequenceOutcome& outcome);

  // Waking the selected profile's computer (Wake.cpp).
  void OnWakeCommand();

  // The physical keyboard (PhysicalKeys.cpp).
  bool IsPhysicalKeyboardPermitted();
  void OnEnterKey();
  // The window loses the keyboard (deactivated, or disabled under a dialog or message
  // box): the keys held now are released elsewhere.
  LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
  LRESULT OnEnable(WPARAM wParam, LPARAM lParam);

  // Display state of the keys (KeyDisplay.cpp).
  void ResetKeyDisplay();
  void ApplyNumLockState(char cState);
  BOOL ReleaseLatchedKeys(char* pszKeyNames);
  void SetKeyInactive(CKeyButton* pKey);

  HICON m_hIcon;
  CTapdeckFile* m_pCommonFile;  // not owned
  CTaplineFile* m_pCommFile;    // not owned
  CLinkwire* m_pLinkwire;       // lives until the program ends
  // Where the worker reports to this window, and the worker: a request is in progress
  // while m_worker.IsBusy().
  CWindowMailbox m_mailbox;
  CRequestWorker m_worker;
  // The user disconnected while the request in progress waited: its outcome shows nothing.
  bool m_bEndedByUser;
  // The run in progress types a text; the send-text window while it is open.
  bool m_bSendingText;
  CSendTextDlg* m_pSendTextDlg;
  short m_nCommand;  // pending command; 9: none
  char m_szRequest[kRequestPayloadSize];
  DWORD m_dwLocalAddress;  // this computer's IPv4 address, host order; 0: none found
  bool m_bServerIsLocal;
  char m_szPermitId[kPermitIdSize];
  bool m_bNumLockOn;
  bool m_bCapsLockOn;
  // The latched keys, in click order.
  keyboard::KeyCombination m_arrPressedKeys;
  // The physical keys whose press this window saw.
  keyboard::PhysicalKeyFilter m_keyFilter;
  CCustomButton m_btnConnect;
  CComboBox m_cbProfile;
  CCustomButton m_btnEdit;
  CEdit m_edFocus;
  CCustomStatic m_stStatus;
  // The keys, in the order of keyboard::Keys().
  CKeyButton m_keys[keyboard::kKeyCount];
};
