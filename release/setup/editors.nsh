; The editors that load filter plug-ins from a folder of their own, found in the
; registry. Each one found is a section of $PLUGINSDIR\editors.ini:
;   [editorN] name=... folder=... width=32|64
; and [editors] count=N. Both registry views are read: on 64-bit Windows the 64-bit
; view holds the 64-bit editors and WOW6432Node the 32-bit ones; a 32-bit Windows has
; one view, of 32-bit editors. A key whose folder is missing is left out, and a folder
; found twice is listed once.

!define EDITORS_INI "$PLUGINSDIR\editors.ini"

Var EditorName
Var EditorFolder
Var EditorWidth

; Appends the editor EditorName, EditorFolder, EditorWidth unless its folder is listed
; already.
Function AddEditor
    Push $0
    Push $1
    Push $2
    ReadINIStr $0 "${EDITORS_INI}" editors count
    StrCpy $1 0
    seen_loop:
        IntCmp $1 $0 seen_done 0 seen_done
        IntOp $1 $1 + 1
        ReadINIStr $2 "${EDITORS_INI}" editor$1 folder
        StrCmp $2 $EditorFolder added seen_loop
    seen_done:
    IntOp $0 $0 + 1
    WriteINIStr "${EDITORS_INI}" editor$0 name $EditorName
    WriteINIStr "${EDITORS_INI}" editor$0 folder $EditorFolder
    WriteINIStr "${EDITORS_INI}" editor$0 width $EditorWidth
    WriteINIStr "${EDITORS_INI}" editors count $0
    added:
    Pop $2
    Pop $1
    Pop $0
FunctionEnd

; FindVersionsOf KEY VALUE SUBFOLDER LABEL WIDTH, in the registry view set before: every
; subkey of HKLM\KEY (one per installed version) whose VALUE names a folder that
; holds SUBFOLDER (empty: the folder itself) is an editor, named by its own folder or
; else "LABEL SUBKEY".
!macro FindVersionsOf KEY VALUE SUBFOLDER LABEL WIDTH
    Push "${KEY}"
    Push "${VALUE}"
    Push "${SUBFOLDER}"
    Push "${LABEL}"
    Push "${WIDTH}"
    Call FindVersions
!macroend

Function FindVersions
    Pop $R4 ; width
    Pop $R3 ; label
    Pop $R2 ; subfolder
    Pop $R1 ; value
    Pop $R0 ; key
    StrCpy $R5 0
    versions_loop:
        EnumRegKey $R6 HKLM $R0 $R5
        StrCmp $R6 "" versions_done
        IntOp $R5 $R5 + 1
        ReadRegStr $R7 HKLM "$R0\$R6" $R1
        StrCmp $R7 "" versions_loop
        StrCpy $R8 $R7 1 -1
        StrCmp $R8 "\" 0 +2
            StrCpy $R7 $R7 -1
        ; an editor's own folder bears its name ("Adobe Photoshop 2024"); a folder of
        ; plug-ins does not, and the version key names it instead
        StrCpy $EditorName "$R3 $R6"
        ${If} $R2 != ""
            ${GetFileName} $R7 $EditorName
            StrCpy $R7 "$R7\$R2"
        ${EndIf}
        IfFileExists "$R7\*.*" 0 versions_loop
        StrCpy $EditorFolder $R7
        StrCpy $EditorWidth $R4
        Call AddEditor
        Goto versions_loop
    versions_done:
FunctionEnd

; The editors of one registry view, all of one width.
!macro FindEditorsOfView WIDTH
    !insertmacro FindVersionsOf "SOFTWARE\Adobe\Photoshop" "ApplicationPath" "Plug-ins" \
        "Adobe Photoshop" ${WIDTH}
    !insertmacro FindVersionsOf "SOFTWARE\Adobe\Photoshop Elements" "ApplicationPath" \
        "Plug-ins" "Adobe Photoshop Elements" ${WIDTH}
    !insertmacro FindVersionsOf "SOFTWARE\Adobe\After Effects" "PluginInstallPath" "" \
        "Adobe After Effects" ${WIDTH}
    !insertmacro FindVersionsOf "SOFTWARE\Adobe\Premiere Pro" "PluginInstallPath" "" \
        "Adobe Premiere Pro" ${WIDTH}
!macroend

Function FindEditors
    Delete "${EDITORS_INI}"
    WriteINIStr "${EDITORS_INI}" editors count 0
    ${If} ${RunningX64}
        SetRegView 64
        !insertmacro FindEditorsOfView 64
    ${EndIf}
    SetRegView 32
    !insertmacro FindEditorsOfView 32
    SetRegView lastused
FunctionEnd
