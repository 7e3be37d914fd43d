// The main window run in the test's own process, with a script that runs once the window
// is up; the window ends (IDOK) when the script returns. The window's friend: it lets the
// tests reach the members and operations they check, and it records the key beeps instead
// of sounding them.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "app/TapdeckDlg.h"

class CScriptedDlg : public CTapdeckDlg {
 public:
  std::function<void(CScriptedDlg&)> m_script;
  // The beeps the window sounded, as (frequency, duration), in order.
  std::vector<std::pair<int, int>> m_beeps;

  // A request is in progress.
  bool RequestInProgress() const { return m_worker.IsBusy(); }

  using CTapdeckDlg::ApplyNumLockState;
  using CTapdeckDlg::m_arrPressedKeys;
  using CTapdeckDlg::m_bCapsLockOn;
  using CTapdeckDlg::m_bNumLockOn;
  using CTapdeckDlg::m_bServerIsLocal;
  using CTapdeckDlg::m_btnConnect;
  using CTapdeckDlg::m_btnEdit;
  using CTapdeckDlg::m_cbProfile;
  using CTapdeckDlg::m_hIcon;
  using CTapdeckDlg::m_mailbox;
  using CTapdeckDlg::m_nCommand;
  using CTapdeckDlg::m_pLinkwire;
  using CTapdeckDlg::m_stStatus;
  using CTapdeckDlg::m_szPermitId;
  using CTapdeckDlg::ReleaseLatchedKeys;
  using CTapdeckDlg::ResetKeyDisplay;
  using CTapdeckDlg::StartWorker;

 protected:
  BOOL OnInitDialog() override;
  LRESULT OnScript(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  void SoundBeep(int nFrequency, int nDuration) override;
};
