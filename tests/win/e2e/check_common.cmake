# What the checks that filter pictures with both modules share: their inputs, Windows
# paths through Wine's drive Z: (the Unix root), and the fixture pictures they start from.

# Fails unless every named variable is set and the programs and modules exist.
function(require_check_inputs)
    foreach(var ${ARGN})
        if(NOT DEFINED ${var})
            message(FATAL_ERROR "${var} is not set")
        endif()
    endforeach()
    foreach(file ${HOST32} ${MODULE32} ${HOST64} ${MODULE64} ${PICTURES} ${CHECK})
        if(NOT EXISTS ${file})
            message(FATAL_ERROR "missing ${file}: build the native, win32 and win64 trees first")
        endif()
    endforeach()
endfunction()

function(windows_path out path)
    string(REPLACE "/" "\\" converted "Z:${path}")
    set(${out} "${converted}" PARENT_SCOPE)
endfunction()

# The host's --set options for a table's parameters "coarseness scale xOffset yOffset
# antialias" (antialias 0 or 1).
function(host_options_of out parameters)
    separate_arguments(values UNIX_COMMAND "${parameters}")
    list(GET values 0 coarseness)
    list(GET values 1 scale)
    list(GET values 2 x)
    list(GET values 3 y)
    list(GET values 4 antialias)
    set(antialias_text false)
    if(antialias)
        set(antialias_text true)
    endif()
    set(${out} --set coarseness=${coarseness} --set scale=${scale} --set xOffset=${x}
        --set yOffset=${y} --set antialias=${antialias_text} PARENT_SCOPE)
endfunction()

# WORK_DIR made anew and the fixture pictures written into it (arguments: which set).
function(make_fixture_pictures)
    file(REMOVE_RECURSE ${WORK_DIR})
    file(MAKE_DIRECTORY ${WORK_DIR})
    windows_path(work_win ${WORK_DIR})
    execute_process(COMMAND ${WINE_RUN} ${PICTURES} ${work_win} ${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "fixture_pictures failed (${status})")
    endif()
endfunction()
