# Filters INPUT through the Windows module with filterhost under Wine, then has the
# native engine render the same picture and compare every byte.
file(REMOVE ${OUTPUT})
separate_arguments(host_options UNIX_COMMAND "${HOST_OPTIONS}")
separate_arguments(check_options UNIX_COMMAND "${CHECK_OPTIONS}")
# The host is a Windows program: hand it paths that Wine maps to the Unix root.
string(REPLACE "/" "\\" input_win "Z:${INPUT}")
string(REPLACE "/" "\\" output_win "Z:${OUTPUT}")
string(REPLACE "/" "\\" module_win "Z:${MODULE}")
execute_process(COMMAND ${WINE_RUN} ${HOST} --quiet ${host_options} ${module_win}
                        ${input_win} ${output_win}
                RESULT_VARIABLE host_status)
if(NOT host_status EQUAL 0)
    message(FATAL_ERROR "filterhost failed (${host_status})")
endif()
if(NOT EXISTS ${OUTPUT})
    message(FATAL_ERROR "filterhost wrote no ${OUTPUT}")
endif()
execute_process(COMMAND ${CHECK} ${INPUT} ${OUTPUT} ${check_options}
                RESULT_VARIABLE check_status)
if(NOT check_status EQUAL 0)
    message(FATAL_ERROR "the module's output differs from the native render")
endif()
