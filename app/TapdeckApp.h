// The application object: loads the two settings files and runs the keyboard window for
// the whole life of the program.
#pragma once

#include "framework/WinApp.h"
#include "settings/SettingsFiles.h"

class CTapdeckApp : public CWinApp {
 public:
  CTapdeckApp();

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Both settings objects live until the process ends; these are not owners.
  CTapdeckFile* m_pCommonFile;
  CTaplineFile* m_pCommFile;

 protected:
  BOOL LoadCommonSettingsFile();
  BOOL LoadCommSettingsFile();
};
