; The setup's command line. GetOptions of FileFunc.nsh reads a value with spaces only
; in the form /NAME="C:\My Folder"; a program that quotes whole arguments, as most do,
; writes "/NAME=C:\My Folder". OptionValue reads both, and /NAME=value without spaces.

Var OptionName
Var OptionFound

; OptionValue: the value of the option OptionName ("/PLUGINS=") on the command line, on
; the stack; OptionFound is 1 when the command line has it. A name without "=" is a
; switch: found or not.
Function OptionValue
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    ${GetParameters} $0
    StrLen $1 $OptionName
    StrLen $2 $0
    StrCpy $3 0
    StrCpy $OptionFound 0
    StrCpy $5 ""
    ${While} $3 < $2
        StrCpy $4 $0 $1 $3
        ${If} $4 == $OptionName
            ; the character before: a quote opens the whole argument
            StrCpy $4 " "
            ${If} $3 > 0
                IntOp $4 $3 - 1
                StrCpy $4 $0 1 $4
            ${EndIf}
            IntOp $3 $3 + $1
            StrCpy $5 $0 1 $3
            ${If} $5 == '"'
                StrCpy $4 '"'
                IntOp $3 $3 + 1
            ${EndIf}
            ${IfThen} $4 != '"' ${|} StrCpy $4 " " ${|}
            StrCpy $5 ""
            StrCpy $OptionFound 1
            ${While} $3 < $2
                StrCpy $1 $0 1 $3
                ${IfThen} $1 == $4 ${|} ${ExitWhile} ${|}
                StrCpy $5 "$5$1"
                IntOp $3 $3 + 1
            ${EndWhile}
            ${ExitWhile}
        ${EndIf}
        IntOp $3 $3 + 1
    ${EndWhile}
    StrCpy $0 $5
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Exch $0
FunctionEnd

!macro OptionValue NAME OUT
    StrCpy $OptionName "${NAME}"
    Call OptionValue
    Pop ${OUT}
!macroend
