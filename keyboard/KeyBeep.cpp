#include "keyboard/KeyBeep.h"

#include <windows.h>

#include "settings/SettingsKeys.h"

void SoundKeyBeep(CIniFile* pCommonFile) {
  if (pCommonFile->GetInt(kKeyboardPropSection, kPermitBeepKey, &kPermitBeepDefault) == 0) return;
  const int nDuration =
      pCommonFile->GetInt(kKeyboardPropSection, kBeepDurationKey, &kBeepDurationDefault);
  const int nFrequency = pCommonFile->GetInt(kKeyboardPropSection, kBeepFreqKey, &kBeepFreqDefault);
  // Beep blocks the window's thread for its whole length: a negative duration would turn
  // into about seven weeks.
  if (nDuration < 0) return;
  ::Beep(static_cast<DWORD>(nFrequency), static_cast<DWORD>(nDuration));
}
