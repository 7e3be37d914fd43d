// The connection settings dialog: one connection profile of Tapline.ini, the one numbered
// m_nProfileNo, new or existing.
#pragma once

#include "controls/CustomEdit.h"
#include "controls/CustomStatic.h"
#include "dialogs/SettingsDlg.h"
#include "framework/Controls.h"
#include "settings/SettingsFiles.h"

class CCommSetupDlg : public CSettingsDlg {
 public:
  CCommSetupDlg();

  CTaplineFile* m_pCommFile;  // not owned
  int m_nProfileNo;           // 1 to 20, set by the caller before the dialog runs
  CStatic m_stLanGroup;
  CStatic m_stIpGroup;
  CButton m_btnIpv4;
  CButton m_btnIpv6;
  CCustomStatic m_stHostNameLabel;
  CEdit m_edHostName;
  CCustomStatic m_stPortLabel;
  CEdit m_edPort;
  CCustomStatic m_stPortRange;
  CCustomStatic m_stConnWaitLabel;
  CEdit m_edConnWait;
  CCustomStatic m_stConnWaitUnit;
  CCustomStatic m_stCommWaitLabel;
  CEdit m_edCommWait;
  CCustomStatic m_stCommWaitUnit;
  CCustomStatic m_stPermitIdLabel;
  CCustomEdit m_edPermitId;  // a password box
  CCustomStatic m_stPermitIdHint;
  CCustomStatic m_stMacAddressLabel;
  CEdit m_edMacAddress;  // optional: for waking the computer
  CCustomStatic m_stMacAddressHint;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnEnterKey(HWND hFocus) override;
  // A MAC address, when given, in one of its forms.
  BOOL CheckInput() override;
  BOOL WriteAndSave() override { return SaveProfile(); }

  LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam);

  void LoadProfile();
  BOOL SaveProfile();

  DECLARE_MESSAGE_MAP()

 private:
  // Writes the profile's section name into m_pCommFile->m_szProfileSection and returns
  // that buffer, the section argument of every read and write of the profile.
  const char* ProfileSection();
};
