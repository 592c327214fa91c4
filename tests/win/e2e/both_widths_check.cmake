# Filters every fixture picture and every sample with both modules, each through the
# host of its width (build/win32: Kestrane.8bf, build/win64: Kestrane64.8bf), and
# fails unless the two outputs are byte-identical. Where the native engine can render
# the same picture (8-bit, no alpha, whole image) its render must equal them too.
include(${CMAKE_CURRENT_LIST_DIR}/check_common.cmake)
require_check_inputs(WINE_RUN HOST32 MODULE32 HOST64 MODULE64 PICTURES SAMPLES_DIR WORK_DIR CHECK)
make_fixture_pictures()

# name | picture | parameters: coarseness scale xOffset yOffset antialias | rect or "-"
set(cases
    "ramp-rgb8-defaults|${WORK_DIR}/rgb8.png|0 1 0 0 0|-"
    "ramp-rgb8-antialias|${WORK_DIR}/rgb8.png|0 1 0 0 1|-"
    "ramp-rgb8-coarsest|${WORK_DIR}/rgb8.png|-100 1 0 0 1|-"
    "ramp-rgb8-rect|${WORK_DIR}/rgb8.png|-73 3 250 -411 0|5,7,50,80"
    "ramp-rgb8-extremes|${WORK_DIR}/rgb8.png|100 10 -1000 1000 1|-"
    "ramp-grey8|${WORK_DIR}/grey8.png|-90 2 13 0 0|-"
    "ramp-greya8-rect|${WORK_DIR}/greya8.png|-90 2 13 0 1|3,4,40,50"
    "ramp-rgba8|${WORK_DIR}/rgba8.png|-55 1 -7 9 1|-"
    "ramp-grey16|${WORK_DIR}/grey16.png|-97 1 0 0 0|-"
    "ramp-rgb16-rect|${WORK_DIR}/rgb16.png|-97 1 31 2 1|2,3,39,40"
    "ramp-rgba16|${WORK_DIR}/rgba16.png|-20 4 -500 600 0|-")
file(GLOB samples ${SAMPLES_DIR}/*.png)
list(SORT samples)
if(NOT samples)
    message(FATAL_ERROR "no samples in ${SAMPLES_DIR}")
endif()
foreach(sample ${samples})
    get_filename_component(stem ${sample} NAME_WE)
    list(APPEND cases "${stem}-defaults|${sample}|0 1 0 0 0|-"
                      "${stem}-varied|${sample}|-40 3 17 -250 1|-")
endforeach()

# Runs one host on one picture; the output goes to WORK_DIR/<name>-<bits>.png.
function(filter_with bits host module name input host_options rect)
    set(output ${WORK_DIR}/${name}-${bits}.png)
    windows_path(input_win ${input})
    windows_path(output_win ${output})
    windows_path(module_win ${module})
    set(rect_options "")
    if(rect)
        set(rect_options --rect ${rect})
    endif()
    execute_process(COMMAND ${WINE_RUN} ${host} --quiet ${host_options} ${rect_options}
                            ${module_win} ${input_win} ${output_win}
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0 OR NOT EXISTS ${output})
        message(FATAL_ERROR "${name}: the ${bits}-bit host failed (${status}): ${errors}")
    endif()
endfunction()

set(native_checks 0)
foreach(case ${cases})
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 input)
    list(GET fields 2 parameters)
    list(GET fields 3 rect)
    if(rect STREQUAL "-")
        set(rect "")
    endif()
    host_options_of(host_options "${parameters}")

    filter_with(32 ${HOST32} ${MODULE32} ${name} ${input} "${host_options}" "${rect}")
    filter_with(64 ${HOST64} ${MODULE64} ${name} ${input} "${host_options}" "${rect}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${name}-32.png
                            ${WORK_DIR}/${name}-64.png RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "${name}: the 32-bit and the 64-bit module's outputs differ")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${input}
                            ${WORK_DIR}/${name}-64.png RESULT_VARIABLE changed)
    if(changed EQUAL 0)
        message(FATAL_ERROR "${name}: the picture came back unchanged")
    endif()

    # The native engine renders whole 8-bit pictures without alpha (render_check).
    if(NOT rect AND NOT name MATCHES "16|a8")
        separate_arguments(values UNIX_COMMAND "${parameters}")
        execute_process(COMMAND ${CHECK} ${input} ${WORK_DIR}/${name}-64.png ${values}
                        RESULT_VARIABLE check_status OUTPUT_QUIET ERROR_VARIABLE check_errors)
        if(NOT check_status EQUAL 0)
            message(FATAL_ERROR "${name}: the modules' output differs from the native render: ${check_errors}")
        endif()
        math(EXPR native_checks "${native_checks} + 1")
    endif()
    message(STATUS "${name}: both modules agree")
endforeach()
if(native_checks EQUAL 0)
    message(FATAL_ERROR "no case was compared with the native render")
endif()
list(LENGTH cases count)
message(STATUS "${count} pictures filtered identically by both modules, ${native_checks} of them also equal to the native render")
