// The main window run in the test's own process, with a script that runs once the window
// is up; the window ends (IDOK) when the script returns.
#pragma once

#include <functional>

#include "app/TapdeckDlg.h"

class CScriptedDlg : public CTapdeckDlg {
 public:
  std::function<void(CScriptedDlg&)> m_script;

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnScript(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()
};
