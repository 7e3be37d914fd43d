// Modal dialogs built from dialog-template resources, with a modal loop of our own that
// passes every message through the dialog's PreTranslateMessage before the standard
// dialog-key handling.
#pragma once

#include "framework/Gdi.h"
#include "framework/Wnd.h"

class CDialog;

// Handed to DoDataExchange: binds member controls to the template's controls by id.
class CDataExchange {
 public:
  explicit CDataExchange(CDialog* pDlg) : m_pDlgWnd(pDlg) {}
  CDialog* m_pDlgWnd;
};

// Binds rControl to the dialog's control nIDC (subclassing), once.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParent = nullptr);

  // Creates the dialog, runs it until EndDialog, destroys it and returns EndDialog's
  // result; -1 when the dialog cannot be created. The owner (the parent given, or else
  // the application's main window) is disabled while the dialog runs.
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);

  // The standard dialog-key handling (Tab, Enter, Escape, mnemonics) of this dialog; Enter
  // on an owner-draw button presses that button, as on any other push button.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  // Runs DoDataExchange; returns TRUE so that the system sets the focus.
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual void OnOK();
  virtual void OnCancel();

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;

  DECLARE_MESSAGE_MAP()

 private:
  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND OwnerWindow() const;
  // A dialog that is hidden until it runs appears centred over its owner, or on the
  // screen when it has none.
  static void CenterOver(HWND hWnd, HWND hOwner);

  bool m_bEndModal = false;
  int m_nModalResult = -1;
};

// The dialog base that windows of this program derive from: a dialog whose face may have
// a colour of its own.
class CDialogEx : public CDialog {
 public:
  using CDialog::CDialog;

 protected:
  // From now on the dialog's face has this colour instead of the system's.
  void SetBackgroundColor(COLORREF color);

  DECLARE_MESSAGE_MAP()

 private:
  LRESULT OnCtlColorDlg(WPARAM wParam, LPARAM lParam);

  CBrush m_brBackground;
};
