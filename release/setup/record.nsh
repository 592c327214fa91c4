; The record of what the setup put where: $INSTDIR\installed.txt, one line
; "WIDTH|FOLDER" for each module it installed (WIDTH 32: Kestrane.8bf, 64:
; Kestrane64.8bf). The uninstaller removes exactly these files; an upgrade takes them as
; the user's earlier choices and replaces them; a module in a folder that the record
; does not name is somebody else's and is never touched.

!define RECORD_FILE "installed.txt"

; ModuleFileOf WIDTH OUT: the module's file name for that width.
!macro ModuleFileOf WIDTH OUT
    StrCpy ${OUT} "Kestrane.8bf"
    StrCmp ${WIDTH} 64 0 +2
        StrCpy ${OUT} "Kestrane64.8bf"
!macroend

; RecordLine: reads the next line of the open record $R9 into RecordWidth and
; RecordFolder; at the end of the record both are empty.
Var RecordWidth
Var RecordFolder

!macro RecordReaders PREFIX
Function ${PREFIX}RecordLine
    Push $0
    Push $1
    record_line_again:
    StrCpy $RecordWidth ""
    StrCpy $RecordFolder ""
    ClearErrors
    FileReadUTF16LE $R9 $0
    IfErrors record_line_end
    StrCmp $0 "" record_line_end
    ; the line without its end
    StrCpy $1 $0 1 -1
    StrCmp $1 "$\n" 0 +2
        StrCpy $0 $0 -1
    StrCpy $1 $0 1 -1
    StrCmp $1 "$\r" 0 +2
        StrCpy $0 $0 -1
    StrCpy $RecordWidth $0 2
    StrCpy $RecordFolder $0 "" 3
    StrCmp $RecordFolder "" record_line_again
    record_line_end:
    Pop $1
    Pop $0
FunctionEnd
!macroend
!insertmacro RecordReaders ""
!insertmacro RecordReaders "un."
