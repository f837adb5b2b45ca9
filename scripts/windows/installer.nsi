; The TwoSets installer: for the user who runs it, without administrator rights, into
; %LOCALAPPDATA%\Programs\TwoSets, with a Start menu shortcut and an entry in Settings' installed
; apps whose uninstaller removes exactly what was installed. /S installs and uninstalls silently.
; scripts/windows/package.sh builds it: makensis -DVERSION=... -DVERSION4=... -DFILES=...
;   -DICON=... -DSIZE_KB=... -DOUTFILE=... installer.nsi, where FILES is an include of two macros
;   that install and remove the zip's files, one by one.
; A 64-bit installer for 64-bit programs (it also runs where no 32-bit Windows layer is, as in a
; 64-bit-only Wine).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TwoSets"

Name "TwoSets ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\TwoSets"
; A later installer finds where the earlier one put it.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ManifestDPIAware true
ManifestSupportedOS all

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "TwoSets"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "TwoSets ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${HOLDER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\twosets.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!include "${FILES}"

Section "TwoSets"
  SetShellVarContext current
  !insertmacro InstallFiles
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\TwoSets.lnk" "$INSTDIR\twosets.exe" "" "$INSTDIR\twosets.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "TwoSets"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${HOLDER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\twosets.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only the files it installed, by name: anything the user keeps in the folder stays, and the
; folder with it.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\TwoSets.lnk"
  !insertmacro RemoveFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; Made by the install where no other program had it; kept where anything else is inside.
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
