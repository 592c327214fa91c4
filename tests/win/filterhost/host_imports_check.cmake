# filterhost.exe imports KERNEL32 and msvcrt only: user32 and gdi32 are bound when a
# window is first wanted and loaded beside the picture's reading (window_library_win.h),
# so that a silent run does not set them up before main. A new import of either
# (a call to a window function from anywhere but that table) fails here.
execute_process(COMMAND ${OBJDUMP} -p ${HOST} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${HOST}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
set(imported "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "DLL Name: " "" name "${line}")
    string(TOLOWER "${name}" name)
    list(APPEND imported ${name})
endforeach()
list(SORT imported)
if(NOT imported STREQUAL "kernel32.dll;msvcrt.dll")
    message(FATAL_ERROR "${HOST} imports ${imported}; expected kernel32.dll;msvcrt.dll")
endif()
