# cmake -DCOMPILER=<c++> -DINCLUDES=<dir;...> -DLAYER=<folder> -DPROBES=<folder=header;...>
#       -DWORK=<dir> -P include_probe.cmake
#
# Compiles, with exactly the include directories a folder's library builds with, one
# file per other folder that includes that folder's header, and fails unless the
# folders LAYER uses (directly or through others, layers.cmake) are the only ones
# found: the build itself refuses an include against the layers.
cmake_minimum_required(VERSION 3.20)
include("${SOURCE_DIR}/layers.cmake")

set(flags "")
foreach(dir IN LISTS INCLUDES)
    list(APPEND flags "-I${dir}")
endforeach()
file(MAKE_DIRECTORY "${WORK}")
set(faults "")
foreach(probe IN LISTS PROBES)
    string(REPLACE "=" ";" parts "${probe}")
    list(GET parts 0 folder)
    list(GET parts 1 header)
    if(folder STREQUAL LAYER)
        continue()
    endif()
    set(source "${WORK}/${LAYER}_includes_${folder}.cpp")
    file(WRITE "${source}" "#include \"${folder}/${header}\"\n")
    execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only ${flags} "${source}"
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
    if(folder IN_LIST KESTRANE_LAYER_REACH_${LAYER})
        if(NOT status EQUAL 0)
            list(APPEND faults "${LAYER} uses ${folder} but cannot include ${folder}/${header}: ${errors}")
        endif()
    elseif(status EQUAL 0)
        list(APPEND faults "${LAYER} does not use ${folder} yet includes ${folder}/${header}")
    elseif(NOT errors MATCHES "No such file")
        list(APPEND faults "${LAYER} including ${folder}/${header} failed otherwise: ${errors}")
    endif()
endforeach()
if(faults)
    foreach(fault IN LISTS faults)
        message(STATUS "${fault}")
    endforeach()
    message(FATAL_ERROR "the build of ${LAYER} does not hold the layers")
endif()
message(STATUS "${LAYER} finds the headers of exactly the folders it uses")
