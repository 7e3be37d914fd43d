// Start-up services of the class library that a dialog program asks for. This program's
// windows hold no ActiveX or shell controls and draw their own custom controls, so none
// of them changes anything it can observe: they stand where start-up asks for them.
#pragma once

// ActiveX control containment.
inline void AfxEnableControlContainer() {}

// Shell namespace services for shell controls in dialogs.
class CShellManager {};

// The look of the class library's own controls; the standard controls keep the system's.
class CMFCVisualManagerWindows {};

class CMFCVisualManager {
 public:
  template <class Manager>
  static void SetDefaultManager() {}
};

// Releases the class library's control-bar state; this program has no control bars.
inline void ControlBarCleanUp() {}
