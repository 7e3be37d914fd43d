// What the two settings dialogs share: the snow-white face and the colours of their
// buttons, the keys (Enter moves the focus along the dialog's chain of controls, Escape
// does nothing), and confirming, which writes the controls into the settings file's
// records and saves the file, or else takes the records back and says so.
#pragma once

#include "controls/CustomButton.h"
#include "controls/CustomStatic.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"

class CSettingsDlg : public CDialogEx {
 public:
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CCustomButton m_btnOk;
  CCustomButton m_btnCancel;

 protected:
  CSettingsDlg(UINT nIDTemplate, CIniFile* pSettingsFile);

  // Enter with the focus on hFocus: TRUE when the dialog moved the focus.
  virtual BOOL OnEnterKey(HWND hFocus) = 0;
  // One step of a dialog's Enter chain: Enter on `from` gives the focus to `to`.
  struct FocusStep {
    const CWnd& from;
    CWnd& to;
  };
  // Moves the focus one step along the chain; FALSE when hFocus is on none of its steps.
  static BOOL MoveFocusAlong(HWND hFocus, const FocusStep* pChain, size_t nSteps);
  // Checks the controls before anything is written; a check that fails has told the user.
  virtual BOOL CheckInput() { return TRUE; }
  // Writes the controls into the records and saves the file; FALSE at the first write
  // that fails, or when the save fails.
  virtual BOOL WriteAndSave() = 0;

  void DoDataExchange(CDataExchange* pDX) override;
  // Confirming: the dialog ends only when the file was saved. Otherwise the records are
  // put back as they were, so that the program goes on with what the file holds, and the
  // dialog stays open.
  void OnOK() override;

  // The face and the colours of the labels and the two buttons.
  void SetUpLook(CCustomStatic* const* ppLabels, size_t nLabels);
  // The text of a box read as a decimal number (white space, a sign, digits, as a
  // settings value is read), brought into the key's range.
  static int ReadNumber(const CWnd& box, const SettingRange& range);
  // Shows nValue in box as a decimal number.
  static void ShowNumber(CWnd& box, unsigned nValue);

 private:
  CIniFile* m_pSettingsFile;  // not owned
};
