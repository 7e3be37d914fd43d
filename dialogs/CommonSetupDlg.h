// The common settings dialog: the receive deadline, the log folder, whether and how much
// to log, and the keyboard options of Tapdeck.ini.
#pragma once

#include "controls/CustomButton.h"
#include "controls/CustomStatic.h"
#include "dialogs/SettingsDlg.h"
#include "framework/Controls.h"
#include "settings/SettingsFiles.h"

class CCommonSetupDlg : public CSettingsDlg {
 public:
  CCommonSetupDlg();

  CTapdeckFile* m_pCommonFile;  // not owned
  CStatic m_stCommGroup;
  CCustomStatic m_stRecvWaitLabel;
  CEdit m_edRecvWait;
  CCustomStatic m_stRecvWaitRange;
  CCustomStatic m_stLogDirLabel;
  CCustomButton m_btnSelectFolder;
  CEdit m_edLogDir;
  CButton m_btnWriteLog;
  CComboBox m_cbLogLevel;
  CStatic m_stKeyboardGroup;
  CButton m_btnPermitPhysical;
  CButton m_btnPermitBeep;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnEnterKey(HWND hFocus) override;
  BOOL CheckInput() override { return CheckLogFolder(); }
  BOOL WriteAndSave() override { return SaveSettings(); }

  LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam);
  // The choose button: the folder browser, started on the folder in the box.
  void OnSelectFolder();

  void LoadSettings();
  // The log folder box: empty (the default folder), or a folder that the operation log can
  // use. Otherwise the user is told and the box gets the focus.
  BOOL CheckLogFolder();
  BOOL SaveSettings();

  DECLARE_MESSAGE_MAP()
};
