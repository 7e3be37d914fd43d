// Waking the selected profile's computer: the system-menu command that sends its magic
// packet (Wake-on-LAN) and says in the status line that it did, or why it did not.
#include <windows.h>

#include <string>

#include "app/TapdeckDlg.h"
#include "remote/OutcomeMeaning.h"
#include "remote/WakeOnLan.h"

void CTapdeckDlg::OnWakeCommand() {
  // Item n of the list is profile n; the add item stands for no profile.
  const int nProfile = m_cbProfile.GetCurSel();
  if (nProfile <= 0) return;
  WakeTarget target;
  const WakeCheck check = ReadWakeTarget(*m_pCommFile, nProfile, &target);
  const OutcomeMeaning meaning =
      MeanWake(check, check == WakeCheck::kReady && SendMagicPacket(target));
  const std::string strText =
      meaning.bFailure ? std::string(OutcomeTextOf(meaning.text))
                       : AnnotatedText(OutcomeTextOf(meaning.text), FormatMacAddress(target.mac));
  ShowStatus(strText.c_str(), meaning.bFailure);
}
