; The setup program of Kestrane: finds the editors that load filter plug-ins, puts the
; module of each one's width into its plug-ins folder, and registers an uninstaller that
; takes away exactly what it put. Built by scripts/release.sh with Debian's makensis:
;   makensis -INPUTCHARSET UTF8 -DVERSION=X.Y.Z -DMODULE32=... -DMODULE64=...
;            -DOUTFILE=... release/setup/kestrane.nsi
;
; Command line (the README's "Installing" lists it too):
;   /S              silent: every editor found (on an upgrade, the folders chosen
;                   before), and the folder of /PLUGINS=
;   /D=FOLDER       the setup's own folder (its uninstaller and record); last on the line
;   /PLUGINS=FOLDER a further plug-ins folder, for an editor that is told one
;   /WIDTH=32|64    the width for /PLUGINS= (default 64)
;   /DOWNGRADE      with /S, install over a newer Kestrane instead of refusing
; Exit codes: 0 installed, 1 cancelled, 2 failed, 3 nothing to install into,
; 4 a newer Kestrane is installed and was kept, 5 installed, but some folders were left
; out (a module there that is not this setup's, or a folder it could not write).

Unicode true
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION | MODULE32 | MODULE64 | OUTFILE
    !error "VERSION, MODULE32, MODULE64 and OUTFILE must be defined (see scripts/release.sh)"
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include x64.nsh
!include nsDialogs.nsh

!define PRODUCT "Kestrane"
!define PUBLISHER "Zembro"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrane"
!define EXIT_NOTHING 3
!define EXIT_NEWER_KEPT 4
!define EXIT_PARTIAL 5

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_UNICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"
!define MUI_ABORTWARNING

Var Dialog
Var UserFolder
Var UserWidth
Var UserFolderField
Var UserWidth64Button
Var OldVersion
Var Partial
Var RestartList
Var InstalledBytes
Var Elevated
Var RecordNew

!include options.nsh
!include editors.nsh
!include record.nsh

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenElevated
!insertmacro MUI_PAGE_WELCOME
Page custom EditorsPage EditorsPageLeave
Page custom FolderPage FolderPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(FinishText)$RestartList"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"
!include texts.nsh

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
!macro VersionStrings LANG
    VIAddVersionKey /LANG=${LANG} "ProductName" "${PRODUCT}"
    VIAddVersionKey /LANG=${LANG} "ProductVersion" "${VERSION}"
    VIAddVersionKey /LANG=${LANG} "FileVersion" "${VERSION}"
    VIAddVersionKey /LANG=${LANG} "FileDescription" "${PRODUCT} ${VERSION} setup"
    VIAddVersionKey /LANG=${LANG} "CompanyName" "${PUBLISHER}"
    VIAddVersionKey /LANG=${LANG} "LegalCopyright" "Copyright (C) 2004-2005 Zembro"
!macroend
!insertmacro VersionStrings ${LANG_ENGLISH}
!insertmacro VersionStrings ${LANG_JAPANESE}

; ---- start -----------------------------------------------------------------------

Function .onInit
    InitPluginsDir
    StrCpy $Partial 0
    StrCpy $InstalledBytes 0
    StrCpy $UserWidth 64
    !insertmacro OptionValue "/ELEVATED" $R1
    StrCpy $Elevated $OptionFound
    !insertmacro OptionValue "/PLUGINS=" $UserFolder
    !insertmacro OptionValue "/WIDTH=" $R1
    ${If} $R1 == 32
        StrCpy $UserWidth 32
    ${EndIf}
    Call FindEditors
    Call CheckInstalledVersion
    Call ChooseEditors
    ${If} $Elevated == 1
        ; started again with administrator rights: the choices are the ones the user made
        !insertmacro OptionValue "/CHOICES=" $R1
        CopyFiles /SILENT $R1 "${EDITORS_INI}"
        Delete $R1
        ReadINIStr $UserFolder "${EDITORS_INI}" user folder
        ReadINIStr $UserWidth "${EDITORS_INI}" user width
    ${EndIf}
FunctionEnd

; The Kestrane installed already, if any: an older one is replaced (its choices taken
; over), a newer one only when the user says so.
Function CheckInstalledVersion
    ReadRegStr $OldVersion HKCU "${UNINSTALL_KEY}" "DisplayVersion"
    StrCmp $OldVersion "" done
    ${VersionCompare} $OldVersion "${VERSION}" $R1
    ${If} $R1 == 1
        !insertmacro OptionValue "/DOWNGRADE" $R2
        ${If} $OptionFound == 0
        ${AndIf} ${Silent}
            SetErrorLevel ${EXIT_NEWER_KEPT}
            Quit
        ${EndIf}
        ${IfNot} ${Silent}
            MessageBox MB_YESNO|MB_ICONQUESTION "$(Downgrade)" IDYES done
            SetErrorLevel ${EXIT_NEWER_KEPT}
            Quit
        ${EndIf}
    ${EndIf}
    done:
FunctionEnd

; Which editors start checked: on a first install every editor found; on an upgrade the
; folders of the record, each again, and no other.
Function ChooseEditors
    ReadINIStr $R0 "${EDITORS_INI}" editors count
    StrCpy $R1 0
    ${While} $R1 < $R0
        IntOp $R1 $R1 + 1
        ${If} $OldVersion == ""
            WriteINIStr "${EDITORS_INI}" editor$R1 chosen 1
        ${Else}
            WriteINIStr "${EDITORS_INI}" editor$R1 chosen 0
        ${EndIf}
    ${EndWhile}
    StrCmp $OldVersion "" done
    ClearErrors
    FileOpen $R9 "$INSTDIR\${RECORD_FILE}" r
    IfErrors done
    ${Do}
        Call RecordLine
        ${IfThen} $RecordFolder == "" ${|} ${ExitDo} ${|}
        StrCpy $EditorName $RecordFolder
        StrCpy $EditorFolder $RecordFolder
        StrCpy $EditorWidth $RecordWidth
        Call AddEditor
        ; the editor of that folder, newly added or found, is chosen again
        ReadINIStr $R0 "${EDITORS_INI}" editors count
        StrCpy $R1 0
        ${While} $R1 < $R0
            IntOp $R1 $R1 + 1
            ReadINIStr $R2 "${EDITORS_INI}" editor$R1 folder
            ${If} $R2 == $RecordFolder
                WriteINIStr "${EDITORS_INI}" editor$R1 chosen 1
            ${EndIf}
        ${EndWhile}
    ${Loop}
    FileClose $R9
    done:
FunctionEnd

Function SkipWhenElevated
    ${If} $Elevated == 1
        Abort
    ${EndIf}
FunctionEnd

; ---- pages -------------------------------------------------------------------------

Function EditorsPage
    Call SkipWhenElevated
    !insertmacro MUI_HEADER_TEXT "$(EditorsTitle)" "$(EditorsSubtitle)"
    nsDialogs::Create 1018
    Pop $Dialog
    ReadINIStr $R0 "${EDITORS_INI}" editors count
    ${If} $R0 == 0
        ${NSD_CreateLabel} 0 0 100% 40u "$(EditorsNone)"
        Pop $R2
    ${Else}
        ${NSD_CreateLabel} 0 0 100% 20u "$(EditorsHint)"
        Pop $R2
    ${EndIf}
    StrCpy $R1 0
    StrCpy $R3 22
    ${While} $R1 < $R0
        IntOp $R1 $R1 + 1
        ReadINIStr $R4 "${EDITORS_INI}" editor$R1 name
        ReadINIStr $R5 "${EDITORS_INI}" editor$R1 width
        ReadINIStr $R6 "${EDITORS_INI}" editor$R1 folder
        !insertmacro ModuleFileOf $R5 $R7
        ${NSD_CreateCheckbox} 0 $R3u 100% 11u "$R4: $R7"
        Pop $R2
        WriteINIStr "${EDITORS_INI}" editor$R1 box $R2
        ReadINIStr $R8 "${EDITORS_INI}" editor$R1 chosen
        ${If} $R8 == 1
            ${NSD_Check} $R2
        ${EndIf}
        IntOp $R3 $R3 + 11
        ${NSD_CreateLabel} 12u $R3u -12u 9u "$R6"
        Pop $R2
        IntOp $R3 $R3 + 12
    ${EndWhile}
    nsDialogs::Show
FunctionEnd

Function EditorsPageLeave
    ReadINIStr $R0 "${EDITORS_INI}" editors count
    StrCpy $R1 0
    ${While} $R1 < $R0
        IntOp $R1 $R1 + 1
        ReadINIStr $R2 "${EDITORS_INI}" editor$R1 box
        ${NSD_GetState} $R2 $R3
        ${If} $R3 == ${BST_CHECKED}
            WriteINIStr "${EDITORS_INI}" editor$R1 chosen 1
        ${Else}
            WriteINIStr "${EDITORS_INI}" editor$R1 chosen 0
        ${EndIf}
    ${EndWhile}
FunctionEnd

Function FolderPage
    Call SkipWhenElevated
    !insertmacro MUI_HEADER_TEXT "$(FolderTitle)" "$(FolderSubtitle)"
    nsDialogs::Create 1018
    Pop $Dialog
    ${NSD_CreateLabel} 0 0 100% 36u "$(FolderText)"
    Pop $R0
    ${NSD_CreateText} 0 40u -60u 13u "$UserFolder"
    Pop $UserFolderField
    ${NSD_CreateBrowseButton} -55u 39u 55u 14u "$(FolderBrowse)"
    Pop $R0
    ${NSD_OnClick} $R0 BrowseUserFolder
    ${NSD_CreateRadioButton} 0 62u 100% 12u "$(FolderWidth64)"
    Pop $UserWidth64Button
    ${NSD_CreateRadioButton} 0 76u 100% 12u "$(FolderWidth32)"
    Pop $R0
    ${If} $UserWidth == 32
        ${NSD_Check} $R0
    ${Else}
        ${NSD_Check} $UserWidth64Button
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function BrowseUserFolder
    Pop $R0
    ${NSD_GetText} $UserFolderField $R1
    nsDialogs::SelectFolderDialog "$(FolderTitle)" $R1
    Pop $R1
    ${If} $R1 != error
        ${NSD_SetText} $UserFolderField $R1
    ${EndIf}
FunctionEnd

Function FolderPageLeave
    ${NSD_GetText} $UserFolderField $UserFolder
    ${NSD_GetState} $UserWidth64Button $R0
    ${If} $R0 == ${BST_CHECKED}
        StrCpy $UserWidth 64
    ${Else}
        StrCpy $UserWidth 32
    ${EndIf}
    ${If} $UserFolder != ""
    ${AndIfNot} ${FileExists} "$UserFolder\*.*"
        MessageBox MB_OK|MB_ICONEXCLAMATION "$(FolderMissing)"
        Abort
    ${EndIf}
    Call CountChosen
    Pop $R0
    ${If} $R0 == 0
        MessageBox MB_OK|MB_ICONEXCLAMATION "$(NothingChosen)"
        Abort
    ${EndIf}
    Call ElevateWhenNeeded
FunctionEnd

; The number of folders chosen (editors checked and the user's folder), on the stack.
Function CountChosen
    StrCpy $R2 0
    ReadINIStr $R0 "${EDITORS_INI}" editors count
    StrCpy $R1 0
    ${While} $R1 < $R0
        IntOp $R1 $R1 + 1
        ReadINIStr $R3 "${EDITORS_INI}" editor$R1 chosen
        ${If} $R3 == 1
            IntOp $R2 $R2 + 1
        ${EndIf}
    ${EndWhile}
    ${If} $UserFolder != ""
        IntOp $R2 $R2 + 1
    ${EndIf}
    Push $R2
FunctionEnd

; Writable FOLDER: 1 on the stack when this process may create a file there.
!macro WritableFunction PREFIX
Function ${PREFIX}Writable
    Exch $R0
    Push $R1
    ClearErrors
    FileOpen $R1 "$R0\kestrane-setup.tmp" w
    ${If} ${Errors}
        StrCpy $R0 0
    ${Else}
        FileClose $R1
        Delete "$R0\kestrane-setup.tmp"
        StrCpy $R0 1
    ${EndIf}
    Pop $R1
    Exch $R0
FunctionEnd
!macroend
!insertmacro WritableFunction ""
!insertmacro WritableFunction "un."

; A chosen folder this process cannot write (one under Program Files, for a user
; without elevation) needs administrator rights: the setup starts again with them,
; going straight to the installation with the same choices, and this one ends.
Function ElevateWhenNeeded
    ${If} $Elevated == 1
        Return
    ${EndIf}
    StrCpy $R5 0
    ReadINIStr $R6 "${EDITORS_INI}" editors count
    StrCpy $R7 0
    ${While} $R7 < $R6
        IntOp $R7 $R7 + 1
        ReadINIStr $R3 "${EDITORS_INI}" editor$R7 chosen
        ${If} $R3 == 1
            ReadINIStr $R4 "${EDITORS_INI}" editor$R7 folder
            Push $R4
            Call Writable
            Pop $R3
            ${IfThen} $R3 == 0 ${|} StrCpy $R5 1 ${|}
        ${EndIf}
    ${EndWhile}
    ${If} $UserFolder != ""
        Push $UserFolder
        Call Writable
        Pop $R3
        ${IfThen} $R3 == 0 ${|} StrCpy $R5 1 ${|}
    ${EndIf}
    ${If} $R5 == 1
        MessageBox MB_OKCANCEL|MB_ICONINFORMATION "$(NeedsAdministrator)" IDOK +2
        Abort
        WriteINIStr "${EDITORS_INI}" user folder $UserFolder
        WriteINIStr "${EDITORS_INI}" user width $UserWidth
        CopyFiles /SILENT "${EDITORS_INI}" "$TEMP\kestrane-choices.ini"
        ExecShell "runas" "$EXEPATH" '/ELEVATED /CHOICES="$TEMP\kestrane-choices.ini" /D=$INSTDIR'
        Quit
    ${EndIf}
FunctionEnd

; ---- installation ------------------------------------------------------------------

; InstallInto FOLDER WIDTH NAME: the module of WIDTH into FOLDER, recorded; a module of
; that name already there that the record does not name is left as it is.
!macro InstallInto FOLDER WIDTH NAME
    Push "${NAME}"
    Push "${WIDTH}"
    Push "${FOLDER}"
    Call InstallInto
!macroend

Function InstallInto
    Pop $R0 ; folder
    Pop $R1 ; width
    Pop $R2 ; name
    !insertmacro ModuleFileOf $R1 $R3
    ${If} ${FileExists} "$R0\$R3"
        Push $R0
        Push $R1
        Call WasRecorded
        Pop $R4
        ${If} $R4 == 0
            DetailPrint "$(NotOurs)"
            StrCpy $Partial 1
            Return
        ${EndIf}
    ${EndIf}
    Push $R0
    Call Writable
    Pop $R4
    ${If} $R4 == 0
        DetailPrint "$(NotWritable)"
        StrCpy $Partial 1
        Return
    ${EndIf}
    SetOverwrite on
    ClearErrors
    ${If} $R1 == 64
        File "/oname=$R0\Kestrane64.8bf" "${MODULE64}"
    ${Else}
        File "/oname=$R0\Kestrane.8bf" "${MODULE32}"
    ${EndIf}
    ${If} ${Errors}
        DetailPrint "$(NotWritable)"
        StrCpy $Partial 1
        Return
    ${EndIf}
    FileWriteUTF16LE $RecordNew "$R1|$R0$\r$\n"
    ${GetSize} "$R0" "/M=$R3 /S=0B /G=0" $R4 $R5 $R6
    IntOp $InstalledBytes $InstalledBytes + $R4
    StrCpy $RestartList "$RestartList$\r$\n  $R2"
FunctionEnd

; WasRecorded FOLDER WIDTH: 1 on the stack when the record of the installed Kestrane
; names that module in that folder.
Function WasRecorded
    Pop $R6 ; width
    Pop $R5 ; folder
    StrCpy $R7 0
    ClearErrors
    FileOpen $R9 "$INSTDIR\${RECORD_FILE}" r
    ${IfNot} ${Errors}
        ${Do}
            Call RecordLine
            ${IfThen} $RecordFolder == "" ${|} ${ExitDo} ${|}
            ${If} $RecordFolder == $R5
            ${AndIf} $RecordWidth == $R6
                StrCpy $R7 1
            ${EndIf}
        ${Loop}
        FileClose $R9
    ${EndIf}
    Push $R7
FunctionEnd

; The modules of the record that this installation did not put again (a folder the
; user no longer chose) go, so that nothing is left that no record names.
Function RemoveUnchosen
    ClearErrors
    FileOpen $R8 "$INSTDIR\${RECORD_FILE}.new" r
    IfErrors done
    FileClose $R8
    ClearErrors
    FileOpen $R9 "$INSTDIR\${RECORD_FILE}" r
    IfErrors done
    ${Do}
        Call RecordLine
        ${IfThen} $RecordFolder == "" ${|} ${ExitDo} ${|}
        StrCpy $R5 $RecordFolder
        StrCpy $R6 $RecordWidth
        Push $R9
        ; is it in the new record?
        FileOpen $R9 "$INSTDIR\${RECORD_FILE}.new" r
        StrCpy $R7 0
        ${Do}
            Call RecordLine
            ${IfThen} $RecordFolder == "" ${|} ${ExitDo} ${|}
            ${If} $RecordFolder == $R5
            ${AndIf} $RecordWidth == $R6
                StrCpy $R7 1
            ${EndIf}
        ${Loop}
        FileClose $R9
        Pop $R9
        ${If} $R7 == 0
            !insertmacro ModuleFileOf $R6 $R3
            Delete "$R5\$R3"
        ${EndIf}
        ClearErrors
    ${Loop}
    FileClose $R9
    done:
FunctionEnd

Section "-install"
    SetOutPath $INSTDIR
    FileOpen $RecordNew "$INSTDIR\${RECORD_FILE}.new" w
    ReadINIStr $R0 "${EDITORS_INI}" editors count
    StrCpy $R1 0
    ${While} $R1 < $R0
        IntOp $R1 $R1 + 1
        ReadINIStr $R2 "${EDITORS_INI}" editor$R1 chosen
        ${If} $R2 == 1
            ReadINIStr $R3 "${EDITORS_INI}" editor$R1 folder
            ReadINIStr $R4 "${EDITORS_INI}" editor$R1 width
            ReadINIStr $R5 "${EDITORS_INI}" editor$R1 name
            Push $R0
            Push $R1
            !insertmacro InstallInto $R3 $R4 $R5
            Pop $R1
            Pop $R0
        ${EndIf}
    ${EndWhile}
    ${If} $UserFolder != ""
        !insertmacro InstallInto $UserFolder $UserWidth $UserFolder
    ${EndIf}
    FileClose $RecordNew
    Call RemoveUnchosen
    Delete "$INSTDIR\${RECORD_FILE}"
    Rename "$INSTDIR\${RECORD_FILE}.new" "$INSTDIR\${RECORD_FILE}"
    SetOutPath $INSTDIR
    WriteUninstaller "$INSTDIR\uninstall.exe"
    Call Register
    ${If} $RestartList == ""
        ; nothing went anywhere: nothing stays behind either
        Call RemoveEverything
        DetailPrint "$(NothingInstalled)"
        SetErrorLevel ${EXIT_NOTHING}
        Return
    ${EndIf}
    ${If} $Partial == 1
        SetErrorLevel ${EXIT_PARTIAL}
    ${EndIf}
SectionEnd

; The entry of Add/Remove Programs (the current user's).
Function Register
    ${GetSize} "$INSTDIR" "/S=0B /G=0" $R0 $R1 $R2
    IntOp $R0 $R0 + $InstalledBytes
    IntOp $R0 $R0 / 1024
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    ; _?= runs the uninstaller where it is, not from a copy in the temporary folder that
    ; only a restart of Windows would remove (un.onUninstSuccess)
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" \
        '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $R0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
FunctionEnd

; ---- uninstallation ----------------------------------------------------------------

; Removes the modules the record names, the record, the uninstaller, the setup's folder
; when nothing else is in it, and the registry entry. The installer has a copy of its
; own, for a run that installed nothing.
!macro RemoveEverythingFunction PREFIX
Function ${PREFIX}RemoveEverything
    ClearErrors
    FileOpen $R9 "$INSTDIR\${RECORD_FILE}" r
    ${IfNot} ${Errors}
        ${Do}
            Call ${PREFIX}RecordLine
            ${IfThen} $RecordFolder == "" ${|} ${ExitDo} ${|}
            !insertmacro ModuleFileOf $RecordWidth $R3
            ; a module an editor holds open goes when Windows starts again
            Delete /REBOOTOK "$RecordFolder\$R3"
        ${Loop}
        FileClose $R9
    ${EndIf}
    Delete "$INSTDIR\${RECORD_FILE}"
    Delete "$INSTDIR\${RECORD_FILE}.new"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; the list of uninstallers, when this setup's entry was all it held
    DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
FunctionEnd
!macroend
!insertmacro RemoveEverythingFunction ""
!insertmacro RemoveEverythingFunction "un."

; A module in a folder this process cannot write (under Program Files, put there with
; administrator rights) needs them again: the uninstaller starts again with them, in
; its place, and this one ends. Started with them it goes on with what it can remove.
Function un.onInit
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/ELEVATED" $R1
    IfErrors 0 done
    ClearErrors
    FileOpen $R9 "$INSTDIR\${RECORD_FILE}" r
    IfErrors done
    StrCpy $R5 0
    ${Do}
        Call un.RecordLine
        ${IfThen} $RecordFolder == "" ${|} ${ExitDo} ${|}
        ${If} ${FileExists} "$RecordFolder\*.*"
            Push $RecordFolder
            Call un.Writable
            Pop $R3
            ${IfThen} $R3 == 0 ${|} StrCpy $R5 1 ${|}
        ${EndIf}
    ${Loop}
    FileClose $R9
    ${If} $R5 == 1
        ${If} ${Silent}
            ExecShell "runas" "$EXEPATH" "/S /ELEVATED _?=$INSTDIR"
        ${Else}
            ExecShell "runas" "$EXEPATH" "/ELEVATED _?=$INSTDIR"
        ${EndIf}
        Quit
    ${EndIf}
    done:
FunctionEnd

Section "Uninstall"
    Call un.RemoveEverything
SectionEnd

; An uninstaller that runs where it is cannot remove its own file: a hidden command
; prompt does once it has ended, and then the folder if that is empty.
Function un.onUninstSuccess
    ${If} $EXEDIR == $INSTDIR
        SetOutPath $TEMP
        ; (ping waits: a second for each echo after the first)
        StrCpy $R0 'ping -n 3 127.0.0.1 & del /f /q "$INSTDIR\uninstall.exe"'
        ExecShell "" "$SYSDIR\cmd.exe" '/c $R0 & $R0 & rmdir "$INSTDIR"' SW_HIDE
    ${EndIf}
FunctionEnd
