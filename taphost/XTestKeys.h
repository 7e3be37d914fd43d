// The X11 backend: XTest presses key positions on the X display of $DISPLAY, and XKB
// gives its lock states.
#pragma once

#include <memory>
#include <string>

#include "taphost/KeyInjector.h"

// Null, with the reason in *pError, when the display cannot be opened or lacks XTest or
// XKB.
std::unique_ptr<CKeyInjector> OpenXTestKeys(std::string* pError);
