// The about box: the program's description and version, its copyright notice and its web
// address, which a click opens in the web browser.
#pragma once

#include "controls/CustomButton.h"
#include "controls/CustomStatic.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"

class CAboutDlg : public CDialogEx {
 public:
  CAboutDlg();

  CStatic m_stIcon;
  CCustomStatic m_stTitle;
  CCustomStatic m_stCopyright;
  CCustomStatic m_stWebAddress;
  CCustomButton m_btnClose;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  // Opens the web address and closes the box, whether or not a browser could start.
  void OnClickWebAddress();

  DECLARE_MESSAGE_MAP()
};
