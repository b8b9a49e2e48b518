; "Orvanta 3D Halden Setup.exe": installs the saver, the configurator, the audio library, the
; car files and their credits into one folder; writes the per-machine registry values that both
; programs read (the install folder, and each car's file with its factory colours); puts the
; screensaver into the system folder (a small program that starts the installed saver); adds a
; Start-menu entry for the configurator; and writes an uninstaller that takes all of it away
; again, leaving the user's own settings (HKCU) alone.
;
; Silent: "Orvanta 3D Halden Setup.exe" /S [/D=folder] and "Uninstall.exe" /S. Both need
; administrator rights and refuse to start without them; an installation that could not write
; everything, or into a folder whose name the programs could not read (see below), says so and
; ends with exit code 2.
;
; The build passes: BIN_DIR (the Windows programs), MEDIA_DIR (the content), CARS_NSH (the car
; macros made from the car list), CREDITS_TEXT, PRODUCT_VERSION, OUT_FILE and, when the
; configurator is built, CONFIGURATOR (its program file). The shipped setup program is 32-bit,
; like the programs it installs. The x86-64 build of the same programs, made for testing on
; machines that run no 32-bit code, passes TARGET_X86_64: its setup program is a 64-bit one that
; installs them where 64-bit programs belong (see below).

!ifdef TARGET_X86_64
  Target amd64-unicode
!else
  Unicode true
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include MUI2.nsh
!include LogicLib.nsh
!include WinVer.nsh
!include FileFunc.nsh
!include ${CARS_NSH}

!define PRODUCT "Orvanta 3D Halden"
!define SAVER "Orvanta 3D Halden.exe"
!define SCREENSAVER "Orvanta 3D Halden.scr"
!define SCREENSAVER_LAUNCHER "screensaver_launcher.exe"
!define CONFIGURATOR_FILE "Configure Orvanta 3D Halden.exe"
!define SETTINGS_KEY "Software\Quillmark\Orvanta 3D\Savers\Halden"
!define CARS_KEY "Software\Quillmark\Orvanta 3D\Cars"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvanta 3D Halden"
!define SHARED_DLLS_KEY "Software\Microsoft\Windows\CurrentVersion\SharedDLLs"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
!ifdef TARGET_X86_64
  InstallDir "$PROGRAMFILES64\${PRODUCT}"
!else
  ; A 32-bit setup program: $PROGRAMFILES is "Program Files (x86)" on 64-bit Windows, where
  ; 32-bit programs belong.
  InstallDir "$PROGRAMFILES\${PRODUCT}"
!endif
InstallDirRegKey HKLM "${SETTINGS_KEY}" "Path"
BrandingText "${PRODUCT} ${PRODUCT_VERSION}"
VIProductVersion "${PRODUCT_VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "Quillmark"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "FileVersion" "${PRODUCT_VERSION}"
VIAddVersionKey "LegalCopyright" "Car models: Free Art License, see the credits"

!define MUI_ICON "${MEDIA_DIR}/saver.ico"
!define MUI_UNICON "${MEDIA_DIR}/saver.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${MEDIA_DIR}/about.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${MEDIA_DIR}/about.bmp"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "This will install ${PRODUCT}, a screensaver that shows a car in a three-dimensional showroom, on your computer.$\r$\n$\r$\nIt installs the screensaver, its settings program and eleven cars, and adds the screensaver to the list of Windows' screen saver settings.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
; The credits and license of the car models: read, not agreed to.
!define MUI_PAGE_HEADER_TEXT "Credits"
!define MUI_PAGE_HEADER_SUBTEXT "The cars are made from free car models."
!define MUI_LICENSEPAGE_TEXT_TOP "The car models, their authors and their license:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "The credits are also installed beside the car files (CREDITS.md)."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${CREDITS_TEXT}"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; No "open the settings" on the last page: started from this elevated program, the configurator
; would keep its settings in the administrator's per-user key, not in the user's.
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed. Choose it in Windows' screen saver settings.$\r$\n$\r$\nClick Finish to close this program."
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Both programs are 32-bit and read the 32-bit view of the registry, which on 64-bit Windows
; keeps HKLM\Software under HKLM\Software\Wow6432Node. A 32-bit setup program writes that view
; by default; it is set here so that no later change of the view can move the values away from
; the programs that read them. The x86-64 build's programs read the 64-bit view.
!macro UseProgramsRegistryView
!ifdef TARGET_X86_64
  SetRegView 64
!else
  SetRegView 32
!endif
!macroend

; The system folder: for this 32-bit setup program $SYSDIR is System32 on 32-bit Windows and,
; through the file-system redirection of 64-bit Windows (left on), SysWOW64 there. Both are
; where the screen saver settings of that Windows list 32-bit screensavers. For the 64-bit setup
; program of the x86-64 build, $SYSDIR is the real System32, the system folder of 64-bit
; programs. The .scr there is the screensaver launcher, which starts the installed saver with its
; command line: the saver then finds its audio library beside it in the install folder, and the
; system folder holds no BASS.dll of ours, so that one of another program is never replaced or
; removed.

; Writing to Program Files, the system folder and the per-machine registry takes an
; administrator: without those rights the writes would fail. Silent runs end with exit code 740
; (ERROR_ELEVATION_REQUIRED), after the message an interactive run shows.
!macro RequireAdministrator what
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_OK|MB_ICONSTOP "${what} ${PRODUCT} needs administrator rights. Run it as an administrator." /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
!macroend

Var previousFolder
Var earlierVersion

Function .onInit
  ${IfNot} ${AtLeastWinVista}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs Windows Vista or later." /SD IDOK
    Abort
  ${EndIf}
  !insertmacro RequireAdministrator "Installing"
  !insertmacro UseProgramsRegistryView
FunctionEnd

Function un.onInit
  !insertmacro RequireAdministrator "Removing"
  !insertmacro UseProgramsRegistryView
FunctionEnd

; Both programs read the install folder from the per-machine values with the system's ANSI
; functions, which put other characters in place of those that the ANSI code page (Windows'
; "language for non-Unicode programs") cannot write: in such a folder they would not find their
; files. $1 := 1 when that code page writes the name of $INSTDIR exactly, else 0. A character
; that it could only replace by a look-alike (a "best fit") counts as not written: that gives
; another path too. Changes $2 and $3.
Function CheckFolderNameFitsCodePage
  StrCpy $1 1
  System::Call 'kernel32::GetACP() i .r2'
  ; CP_UTF8 (65001) writes every name, and takes no flags.
  ${If} $2 = 65001
    Return
  ${EndIf}
  ; CP_ACP, WC_NO_BEST_FIT_CHARS; no output buffer: only whether a default character was used.
  System::Call 'kernel32::WideCharToMultiByte(i 0, i 0x400, w "$INSTDIR", i -1, p 0, i 0, p 0, *i 0 r2) i .r3'
  ${If} $3 = 0
  ${OrIf} $2 <> 0
    StrCpy $1 0
  ${EndIf}
FunctionEnd

!define FOLDER_NAME_REFUSED "${PRODUCT} cannot be installed into this folder:$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\nIts name has characters that Windows' language for non-Unicode programs cannot write, and the screensaver would not find its files there. Choose a folder whose name has none of them."

; The folder page: a folder whose name the programs could not read is refused there.
Function DirectoryPageLeave
  Call CheckFolderNameFitsCodePage
  ${If} $1 = 0
    MessageBox MB_OK|MB_ICONEXCLAMATION "${FOLDER_NAME_REFUSED}"
    Abort
  ${EndIf}
FunctionEnd

; Ends an installation that cannot be made: says why (silently too, where it is not shown) and
; ends with exit code 2.
!macro StopInstallation TEXT
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
  SetErrorLevel 2
  Quit
!macroend

; Every write before a call of this sets the error flag when it fails (a folder or key without
; write access, a folder in the way of a file): the installation then says so and ends with exit
; code 2, instead of leaving a saver that cannot find its files.
Function StopIfAWriteFailed
  ${If} ${Errors}
    !insertmacro StopInstallation "${PRODUCT} could not be installed completely: some files or registry values could not be written. Run the setup program again as an administrator."
  ${EndIf}
FunctionEnd

; Earlier versions (2.10) put the audio library into the system folder beside the .scr, counted
; in SharedDLLs. An installation over one of them ($earlierVersion, the version that the list of
; installed programs named before this installation) gives that count back, as its uninstaller
; would have, and removes the library when nothing else counts on it. Called once everything
; else is written: an installation that stops before leaves the entry of 2.10, and the next one
; gives the count back, once.
Function ReleaseEarlierSystemLibrary
  ${If} $earlierVersion != "2.10"
    Return
  ${EndIf}
  ReadRegDWORD $3 HKLM "${SHARED_DLLS_KEY}" "$SYSDIR\BASS.dll"
  ${If} $3 == ""
    Return
  ${EndIf}
  IntOp $3 $3 - 1
  ${If} $3 > 0
    WriteRegDWORD HKLM "${SHARED_DLLS_KEY}" "$SYSDIR\BASS.dll" $3
  ${Else}
    DeleteRegValue HKLM "${SHARED_DLLS_KEY}" "$SYSDIR\BASS.dll"
    Delete "$SYSDIR\BASS.dll"
  ${EndIf}
FunctionEnd

; $0 := the install folder without a trailing backslash ("C:\" becomes "C:", so that "%s\%s"
; of the folder and a file name is still a valid path).
Function InstallFolderValue
  StrCpy $0 "$INSTDIR"
  StrCpy $1 "$0" 1 -1
  ${If} $1 == "\"
    StrCpy $0 "$0" -1
  ${EndIf}
FunctionEnd

; An installation in another folder ($0 is the new one) is removed by its own uninstaller, so
; that no second copy stays behind whose uninstaller would later take away the values of this
; one. Its playlist moves to the new folder.
Function RemoveInstallationElsewhere
  ReadRegStr $previousFolder HKLM "${SETTINGS_KEY}" "Path"
  ${If} $previousFolder == ""
  ${OrIf} $previousFolder == $0
  ${OrIfNot} ${FileExists} "$previousFolder\Uninstall.exe"
    Return
  ${EndIf}
  ${If} ${FileExists} "$previousFolder\PlayList.pla"
  ${AndIfNot} ${FileExists} "$INSTDIR\PlayList.pla"
    CreateDirectory "$INSTDIR"
    CopyFiles /SILENT "$previousFolder\PlayList.pla" "$INSTDIR"
  ${EndIf}
  DetailPrint "Removing the installation in $previousFolder"
  ExecWait '"$previousFolder\Uninstall.exe" /S _?=$previousFolder'
  Delete "$previousFolder\Uninstall.exe"
  RMDir "$previousFolder"
FunctionEnd

Section "${PRODUCT}" SectionProgram
  SectionIn RO
  SetShellVarContext all
  ; A file that cannot be written fails the installation instead of being skipped.
  AllowSkipFiles off
  ; A silent installation gets its folder from the command line: it is checked here, before
  ; anything is written.
  Call CheckFolderNameFitsCodePage
  ${If} $1 = 0
    !insertmacro StopInstallation "${FOLDER_NAME_REFUSED}"
  ${EndIf}
  Call InstallFolderValue
  Call RemoveInstallationElsewhere
  ReadRegStr $earlierVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ClearErrors

  SetOutPath "$INSTDIR"
  File "${BIN_DIR}/${SAVER}"
  File "${BIN_DIR}/BASS.dll"
!ifdef CONFIGURATOR
  File "/oname=${CONFIGURATOR_FILE}" "${CONFIGURATOR}"
!endif
  File "${MEDIA_DIR}/cars/CREDITS.md"
  !insertmacro InstallCarFiles
  ; The playlist belongs to the user: an existing one is kept.
  ${IfNot} ${FileExists} "$INSTDIR\PlayList.pla"
    FileOpen $2 "$INSTDIR\PlayList.pla" w
    FileClose $2
  ${EndIf}

  ; The screensaver in the system folder: the launcher of the installed saver.
  SetOutPath "$SYSDIR"
  File "/oname=${SCREENSAVER}" "${BIN_DIR}/${SCREENSAVER_LAUNCHER}"
  SetOutPath "$INSTDIR"

!ifdef CONFIGURATOR
  CreateShortcut "$SMPROGRAMS\Configure ${PRODUCT}.lnk" "$INSTDIR\${CONFIGURATOR_FILE}" "" \
    "$INSTDIR\${CONFIGURATOR_FILE}" 0 SW_SHOWNORMAL "" "The settings of the ${PRODUCT} screensaver"
!endif

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; The values below are written only when every file is in place: a failed installation leaves
  ; no per-machine values that send the programs to it, and the list of installed programs keeps
  ; the version it named.
  Call StopIfAWriteFailed
  ; The size of the install folder for the list of installed programs (in KB). GetSize begins
  ; with ClearErrors: it comes after that check and before the writes whose errors the next one
  ; sees.
  ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4

  ; The per-machine values the programs read.
  WriteRegStr HKLM "${SETTINGS_KEY}" "Path" "$0"
  !insertmacro WriteCarKeys $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quillmark"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${SAVER},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $2
  Call StopIfAWriteFailed

  Call ReleaseEarlierSystemLibrary
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; Only the files this program installed: the folder itself goes only when it is then empty.
  Delete "$INSTDIR\${SAVER}"
  Delete "$INSTDIR\${CONFIGURATOR_FILE}"
  Delete "$INSTDIR\BASS.dll"
  Delete "$INSTDIR\CREDITS.md"
  Delete "$INSTDIR\PlayList.pla"
  Delete "$INSTDIR\Saver_Log.txt"
  Delete "$INSTDIR\Config_Log.txt"
  !insertmacro UninstallCarFiles
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SYSDIR\${SCREENSAVER}"

  Delete "$SMPROGRAMS\Configure ${PRODUCT}.lnk"

  ; The per-machine values; the per-user settings (HKCU) stay for a later install.
  DeleteRegValue HKLM "${SETTINGS_KEY}" "Path"
  DeleteRegKey /ifempty HKLM "${SETTINGS_KEY}"
  !insertmacro DeleteCarKeys
  DeleteRegKey /ifempty HKLM "${CARS_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Quillmark\Orvanta 3D\Savers"
  DeleteRegKey /ifempty HKLM "Software\Quillmark\Orvanta 3D"
  DeleteRegKey /ifempty HKLM "Software\Quillmark"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
