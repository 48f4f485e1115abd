; The Windows installer of Тарвекс: per machine, into Program Files, with a
; Start-menu entry, an uninstaller registered in Apps & Features, and
; tarvex.exe offered in "Open with" for .csv and .xlsx files.
; scripts/windows/make-windows.sh passes VERSION, ICON, SIZE_KB, FILES and
; UNFILES (the lists of what to install and to remove, made from the staged
; files) and OUTFILE.
Unicode true
; The 64-bit stub: the 32-bit default would install nothing under a 64-bit system's redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define APP_NAME "Тарвекс"
!define PUBLISHER "The Tarvex developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvex"
; "Open with": the program's own entry lists the types it opens, and each
; type names our ProgID among its other programs. Neither makes Тарвекс the
; default program of a type: that stays the user's choice.
!define PROGID "Tarvex.Table"
!define CLASSES "Software\Classes"
!define APP_KEY "${CLASSES}\Applications\tarvex.exe"
!define OPEN_COMMAND '"$INSTDIR\tarvex.exe" "%1"'

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tarvex"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP_NAME} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1049 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программы ${APP_NAME}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© 2026 ${PUBLISHER}"

!include "MUI2.nsh"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tarvex.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

!macro OPEN_WITH EXT
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" "${EXT}" ""
  WriteRegNone HKLM "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}"
!macroend

; Our ProgID only; the type's key and its list go too when nothing else is
; left in them (a type no other program had registered).
!macro UN_OPEN_WITH EXT
  DeleteRegValue HKLM "${CLASSES}\${EXT}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifnosubkeys /ifnovalues HKLM "${CLASSES}\${EXT}\OpenWithProgids"
  DeleteRegKey /ifnosubkeys /ifnovalues HKLM "${CLASSES}\${EXT}"
!macroend

; Explorer rereads the types' programs.
!macro NOTIFY_ASSOCIATIONS UN
  Function ${UN}NotifyAssociations
    ; SHCNE_ASSOCCHANGED, SHCNF_IDLIST
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  FunctionEnd
!macroend
!insertmacro NOTIFY_ASSOCIATIONS ""
!insertmacro NOTIFY_ASSOCIATIONS "un."

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Install"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\tarvex.exe" "" "$INSTDIR\tarvex.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarvex.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}

  WriteRegStr HKLM "${CLASSES}\${PROGID}" "" "${APP_NAME}"
  WriteRegStr HKLM "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\tarvex.exe,0"
  WriteRegStr HKLM "${CLASSES}\${PROGID}\shell\open\command" "" '${OPEN_COMMAND}'
  WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "${APP_NAME}"
  WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '${OPEN_COMMAND}'
  !insertmacro OPEN_WITH .csv
  !insertmacro OPEN_WITH .xlsx
  Call NotifyAssociations
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${APP_NAME}.lnk"
  ; Only what the installer put there: a folder chosen by the user may hold
  ; other files, which stay.
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  !insertmacro UN_OPEN_WITH .csv
  !insertmacro UN_OPEN_WITH .xlsx
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "${CLASSES}\${PROGID}"
  Call un.NotifyAssociations
SectionEnd
