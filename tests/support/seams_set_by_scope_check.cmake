# cmake -DROOT=<tree> -DSLOTS=<a;b;...> -P seams_set_by_scope_check.cmake
#
# The test seams are set only for the life of a ScopedSeam (scoped_seam.h): fails on
# any plain assignment to one of the slots (or to a field of one) in the module, the
# tests, the benchmarks, the fuzz targets and the tools. The slots' own definitions
# are not assignments.
cmake_minimum_required(VERSION 3.20)

if(NOT ROOT OR NOT SLOTS)
    message(FATAL_ERROR "ROOT must name the tree and SLOTS the seams")
endif()
list(JOIN SLOTS "|" names)
set(assignment "(^|[^A-Za-z0-9_])(${names})(\\.[A-Za-z_][A-Za-z0-9_]*)?[ \t]*=([^=]|$)")
set(definition "^[A-Za-z_][A-Za-z0-9_]*\\*?[ \t]+\\*?(${names})[ \t]*=")

set(found "")
foreach(folder src tests bench fuzz tools)
    file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h"
         "${ROOT}/${folder}/*.cpp")
    foreach(file IN LISTS files)
        file(STRINGS "${ROOT}/${file}" lines REGEX "${assignment}")
        foreach(line IN LISTS lines)
            if(NOT line MATCHES "${definition}")
                string(STRIP "${line}" line)
                string(APPEND found "\n  ${file}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "Seams set outside a ScopedSeam:${found}")
endif()
message(STATUS "Every seam (${names}) is set through a ScopedSeam")
