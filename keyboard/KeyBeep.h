// The short beep that confirms a click on a key, when the common settings permit it.
#pragma once

#include "settings/IniFile.h"

// Reads "PermitBeep", then "BeepDuration" and "BeepFreq" of the keyboard section at the
// moment of the call, so that saved changes apply to the next click, and beeps when
// permitted. The duration and frequency are not read when beeps are off.
void SoundKeyBeep(CIniFile* pCommonFile);
