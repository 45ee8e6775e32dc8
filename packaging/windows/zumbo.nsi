; The Windows installer: per user, no administrator, into
; %LOCALAPPDATA%\Programs\Zumbo, with a Start-menu entry and an uninstaller
; in the list of programs. The uninstaller removes every file it put there;
; the player's records (%APPDATA%\Zumbo) only when asked.
; makensis -DVERSION=1.0.0 -DSTAGE=<the zip's folder> -DOUT=<setup.exe> -DICON=<zumbo.ico>
;          -DUNINSTALL_LIST=<Delete lines for resource\, font\, licences\> zumbo.nsi
; A 64-bit installer for a 64-bit game: it runs where the game runs, and
; on a Wine with no 32-bit half.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zumbo"

Name "Zumbo"
Caption "Zumbo ${VERSION}"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\Zumbo"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
; The same bytes from the same files: no build time in the installer.
SetDateSave off

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\zumbo.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Zumbo"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Zumbo installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "MIT licence"

Section "Zumbo" SecGame
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\zumbo.exe"
  File "${STAGE}\zumbo-replay.exe"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\resource"
  File "${STAGE}\resource\*.*"
  SetOutPath "$INSTDIR\font"
  File "${STAGE}\font\*.*"
  SetOutPath "$INSTDIR\licences"
  File "${STAGE}\licences\*.*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Zumbo.lnk" "$INSTDIR\zumbo.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Zumbo"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zumbo.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Zumbo developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "un.Zumbo" UnSecGame
  SectionIn RO
  SetShellVarContext current
  ; By name, never the whole folder: a file the player put beside the game
  ; stays, and so does the folder then.
  Delete "$INSTDIR\zumbo.exe"
  Delete "$INSTDIR\zumbo-replay.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
!include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\resource"
  RMDir "$INSTDIR\font"
  RMDir "$INSTDIR\licences"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Zumbo.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Off unless ticked, and never in a silent uninstall without /RECORDS.
Section /o "un.Your records and saved games" UnSecRecords
  SetShellVarContext current
  RMDir /r "$APPDATA\Zumbo"
SectionEnd

Function un.onInit
  ${un.GetOptions} $CMDLINE "/RECORDS" $0
  IfErrors +2 0
    SectionSetFlags ${UnSecRecords} ${SF_SELECTED}
FunctionEnd
