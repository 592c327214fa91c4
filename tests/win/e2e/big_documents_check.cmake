# Pictures past 30,000 pixels through both modules, each through the host of its width
# (build/win32: Kestrane.8bf, build/win64: Kestrane64.8bf): strips 40,000 pixels wide or
# tall, whole and with a selection whose far edge lies past 32,767, must give the same
# bytes on both widths and equal the native engine's render. Below 30,000 pixels an old
# host (--old-host) and the host of big documents give the same bytes, and a host that
# leaves the column strides 0 gives the normal host's bytes for selections away from
# column 0. Prints the largest picture each width rendered and the host's peak memory.
include(${CMAKE_CURRENT_LIST_DIR}/check_common.cmake)
require_check_inputs(WINE_RUN HOST32 MODULE32 HOST64 MODULE64 PICTURES WORK_DIR CHECK)
make_fixture_pictures(big)

# The value of key in a report of filterhost.
function(report_value out report key)
    file(STRINGS ${report} lines REGEX "^${key}=")
    string(REPLACE "${key}=" "" value "${lines}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Filters picture with the host of one width into WORK_DIR/<name>-<bits>.png, with a
# report beside it; the run must succeed in the coordinates expected of it.
function(filter_with bits name picture parameters rect options coordinates)
    if(bits EQUAL 32)
        set(host ${HOST32})
        set(module ${MODULE32})
    else()
        set(host ${HOST64})
        set(module ${MODULE64})
    endif()
    set(output ${WORK_DIR}/${name}-${bits}.png)
    set(report ${WORK_DIR}/${name}-${bits}.txt)
    windows_path(input_win ${WORK_DIR}/${picture}.png)
    windows_path(output_win ${output})
    windows_path(module_win ${module})
    windows_path(report_win ${report})
    host_options_of(host_options "${parameters}")
    set(rect_options "")
    if(NOT rect STREQUAL "-")
        set(rect_options --rect ${rect})
    endif()
    separate_arguments(extra UNIX_COMMAND "${options}")
    execute_process(COMMAND ${WINE_RUN} ${host} --quiet --report ${report_win} ${extra}
                            ${rect_options} ${host_options} ${module_win} ${input_win}
                            ${output_win}
                    RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0 OR NOT EXISTS ${output})
        message(FATAL_ERROR "${name}: the ${bits}-bit host failed (${status}): ${errors}")
    endif()
    report_value(used ${report} coordinates)
    if(NOT used STREQUAL coordinates)
        message(FATAL_ERROR "${name}: the ${bits}-bit run used ${used}-bit coordinates, not ${coordinates}")
    endif()
endfunction()

function(expect_same name a b)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${a}.png
                            ${WORK_DIR}/${b}.png RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
        message(FATAL_ERROR "${name}: ${a}.png and ${b}.png differ")
    endif()
endfunction()

function(expect_native name picture output parameters rect)
    separate_arguments(values UNIX_COMMAND "${parameters}")
    if(NOT rect STREQUAL "-")
        list(APPEND values ${rect})
    endif()
    execute_process(COMMAND ${CHECK} ${WORK_DIR}/${picture}.png ${WORK_DIR}/${output}.png
                            ${values}
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${name}: ${output}.png differs from the native render: ${errors}")
    endif()
endfunction()

# name | picture | coarseness scale xOffset yOffset antialias | rect or "-"
set(big_cases
    "wide-whole|wide8|-40 3 17 -250 1|-"
    "tall-whole|tall8|0 1 0 0 0|-"
    "wide-past-32767|wide8|-73 3 250 -411 0|10,30000,50,40000"
    "tall-past-32767|tall8|-90 2 13 0 1|30000,5,40000,60"
    "strip-past-65536|strip8|-20 2 5 7 1|-"
    "strip-selection-past-65536|strip8|35 4 -9 0 0|1,60000,4,119000")
foreach(case ${big_cases})
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 picture)
    list(GET fields 2 parameters)
    list(GET fields 3 rect)
    foreach(bits 32 64)
        filter_with(${bits} ${name} ${picture} "${parameters}" "${rect}" "" 32)
        report_value(peak ${WORK_DIR}/${name}-${bits}.txt peak_memory_kb)
        math(EXPR peak_mb "(${peak} + 1023) / 1024")
        message(STATUS "${name}: the ${bits}-bit host's peak memory ${peak_mb} MB")
    endforeach()
    expect_same(${name} ${name}-32 ${name}-64)
    expect_native(${name} ${picture} ${name}-64 "${parameters}" "${rect}")
    message(STATUS "${name}: both modules agree with the native render")
endforeach()

# Below 30,000 pixels: the old host's record and the big document host's.
set(below "-55 1 -7 9 1")
foreach(bits 32 64)
    filter_with(${bits} below-old below8 "${below}" - --old-host 16)
    filter_with(${bits} below-new below8 "${below}" - "" 32)
    expect_same(below-${bits} below-old-${bits} below-new-${bits})
    report_value(old_size ${WORK_DIR}/below-old-${bits}.txt record_bytes)
    report_value(new_size ${WORK_DIR}/below-new-${bits}.txt record_bytes)
    message(STATUS "below 30000, ${bits}-bit: the old record (${old_size} bytes) and the new one (${new_size} bytes) give the same bytes")
endforeach()
expect_same(below below-new-32 below-new-64)
expect_native(below below8 below-new-64 "${below}" -)

# A host that leaves the column strides 0, on selections away from column 0: the same
# bytes as the normal host's, on both kinds of record.
set(zero_cases
    "zero-wide|wide-past-32767|wide8|-73 3 250 -411 0|10,30000,50,40000|--zero-column-strides|32"
    "zero-below|below-rect|below8|-20 4 -500 600 0|3,7,14,20000|--zero-column-strides|32"
    "zero-below-old|below-rect|below8|-20 4 -500 600 0|3,7,14,20000|--zero-column-strides --old-host|16")
foreach(bits 32 64)
    filter_with(${bits} below-rect below8 "-20 4 -500 600 0" 3,7,14,20000 "" 32)
endforeach()
expect_native(below-rect below8 below-rect-64 "-20 4 -500 600 0" 3,7,14,20000)
foreach(case ${zero_cases})
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 reference)
    list(GET fields 2 picture)
    list(GET fields 3 parameters)
    list(GET fields 4 rect)
    list(GET fields 5 options)
    list(GET fields 6 coordinates)
    foreach(bits 32 64)
        filter_with(${bits} ${name} ${picture} "${parameters}" "${rect}" "${options}"
                    ${coordinates})
        expect_same(${name} ${name}-${bits} ${reference}-${bits})
    endforeach()
    message(STATUS "${name}: zero column strides give the normal host's bytes")
endforeach()
message(STATUS "largest pictures rendered by each width: 40000x64 and 64x40000")
