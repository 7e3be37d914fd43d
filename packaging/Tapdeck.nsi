; The installer of Tapdeck. It installs for the current user under
; %LOCALAPPDATA%\Programs\Tapdeck and needs no administrator rights: the program writes its
; settings files and its log beside itself, which a protected Program Files would refuse.
;
; The keyboard server taphost.exe comes with it, with a Start-menu shortcut of its own and,
; when the user picks the component (or /LOGONSTART on the command line), a shortcut in
; the Startup folder: it must run in the user's desktop session to type there.
;
; The build defines: VERSION (e.g. 2.0.1), BIN (the built program, library, help, taphost
; and its Shift-JIS Taphost.ini),
; STAGE (the read-me), DEFAULTS (the default settings files), OUTFILE, and TAPLINE when
; tapline.exe was built.
; The program is for 64-bit Windows, and so is its installer (which also lets it run
; under a Wine that has no 32-bit part).
Target amd64-unicode
; The version block has no copyright notice of its own.
!pragma warning disable 9100
!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tapdeck"

Name "遠隔キーボードクライアント Tapdeck ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Tapdeck"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ManifestDPIAware true

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "Tapdeck"
VIAddVersionKey /LANG=1041 "FileDescription" "遠隔キーボードクライアント セットアップ"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"

!define MUI_FINISHPAGE_RUN "$INSTDIR\Tapdeck.exe"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

Section "Tapdeck"
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${BIN}/Tapdeck.exe"
  File "${BIN}/Linkwire.dll"
  File "${BIN}/PadloomHelp.chm"
  File "${STAGE}/Readme.txt"
  File "${BIN}/taphost.exe"
!ifdef TAPLINE
  File "${TAPLINE}"
!endif
  ; The settings files are the user's: an installation over an older one keeps them, and
  ; the defaults go only where there are none.
  SetOverwrite off
  File "${DEFAULTS}/Tapdeck.ini"
  File "${DEFAULTS}/Tapline.ini"
  File "${BIN}/Taphost.ini"
  SetOverwrite on

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; Started from the shortcut, the program's current folder is its own, so the default log
  ; folder "../log/" lies beside it.
  CreateShortcut "$SMPROGRAMS\Tapdeck.lnk" "$INSTDIR\Tapdeck.exe" "" "$INSTDIR\Tapdeck.exe" 0 \
      SW_SHOWNORMAL "" "遠隔キーボードクライアント"
  ; The keyboard server, for the computer to be operated; it finds Taphost.ini beside itself.
  CreateShortcut "$SMPROGRAMS\Taphost.lnk" "$INSTDIR\taphost.exe" "" "$INSTDIR\taphost.exe" 0 \
      SW_SHOWNORMAL "" "キーボードサーバー taphost"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "遠隔キーボードクライアント Tapdeck"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tapdeck.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Not chosen unless the user asks: a server that starts by itself should be a decision.
Section /o "ログオン時に taphost を起動する" SecLogonStart
  CreateShortcut "$SMSTARTUP\Taphost.lnk" "$INSTDIR\taphost.exe" "" "$INSTDIR\taphost.exe" 0 \
      SW_SHOWMINIMIZED "" "キーボードサーバー taphost"
SectionEnd

Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/LOGONSTART" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecLogonStart}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Delete "$INSTDIR\Tapdeck.exe"
  Delete "$INSTDIR\Linkwire.dll"
  Delete "$INSTDIR\PadloomHelp.chm"
  Delete "$INSTDIR\Readme.txt"
  Delete "$INSTDIR\tapline.exe"
  Delete "$INSTDIR\taphost.exe"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\Tapdeck.lnk"
  Delete "$SMPROGRAMS\Taphost.lnk"
  Delete "$SMSTARTUP\Taphost.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Tapdeck.ini, Tapline.ini, Taphost.ini and the log stay; the folder goes only if nothing
  ; is left.
  RMDir "$INSTDIR"
SectionEnd
