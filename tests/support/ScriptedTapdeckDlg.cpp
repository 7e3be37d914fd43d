/*
 * Posts itself a message from OnInitDialog, so the script runs from the dialog's message loop
 * after initialisation, then ends it with IDOK; beeps are recorded, not sounded.
 */
#include "tests/support/ScriptedTapdeckDlg.h"

namespace {
// Below the window's own private messages.
const UINT WM_SCRIPT = WM_APP;
}  // namespace

BEGIN_MESSAGE_MAP(CScriptedDlg, CTapdeckDlg)
ON_MESSAGE(WM_SCRIPT, OnScript)
END_MESSAGE_MAP()

BOOL CScriptedDlg::OnInitDialog() {
  BOOL result = CTapdeckDlg::OnInitDialog();
  PostMessage(WM_SCRIPT);
  return result;
}

LRESULT CScriptedDlg::OnScript(WPARAM, LPARAM) {
  m_script(*this);
  EndDialog(IDOK);
  return 0;
}

void CScriptedDlg::SoundBeep(int nFrequency, int nDuration) {
  m_beeps.emplace_back(nFrequency, nDuration);
}
