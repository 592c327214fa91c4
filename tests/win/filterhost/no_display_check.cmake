# filterhost with no X display to reach (DISPLAY removed for its Wine process): each
# command that must show a window says so in one line and exits with 1, before it
# reads or writes a picture. Paths come as Unix paths and go to the host as the drive
# Wine maps to the Unix root.
#
# The first process of a Wine session starts the desktop every later one draws on; one
# started without a display would leave the tests running beside this one without it.
# So these runs have a session of their own, in a copy of the build's prefix: its files
# linked, its registry copied (the only files Wine writes there).
# The prefix the tests run in (test.sh's own) when there is one, else the build's: a
# fresh tree has only the tests' prefix.
if(DEFINED ENV{WINEPREFIX} AND EXISTS "$ENV{WINEPREFIX}/system.reg")
    set(SOURCE_PREFIX $ENV{WINEPREFIX})
endif()
set(prefix ${WORK_DIR}/no_display_prefix)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND cp -al ${SOURCE_PREFIX} ${prefix} RESULT_VARIABLE copied)
file(GLOB registry ${SOURCE_PREFIX}/*.reg)
foreach(file IN LISTS registry)
    get_filename_component(name ${file} NAME)
    execute_process(COMMAND cp --remove-destination ${file} ${prefix}/${name}
                    RESULT_VARIABLE registry_copied)
    if(NOT registry_copied EQUAL 0)
        set(copied ${registry_copied})
    endif()
endforeach()
if(NOT copied EQUAL 0)
    message(FATAL_ERROR "cannot copy the Wine prefix ${SOURCE_PREFIX} to ${prefix}")
endif()
set(ENV{WINEPREFIX} ${prefix})
foreach(name PLUGIN INPUT OUTPUT)
    string(REPLACE "/" "\\" ${name}_win "Z:${${name}}")
endforeach()
file(REMOVE_RECURSE ${OUTPUT})
set(single --quiet --dialog ${PLUGIN_win} ${INPUT_win} ${OUTPUT_win})
set(batch --quiet --dialog ${PLUGIN_win} ${INPUT_win} --out-dir ${OUTPUT_win})
set(about --about ${PLUGIN_win})
foreach(command single batch about)
    execute_process(COMMAND env -u DISPLAY ${WINE_RUN} ${HOST} ${${command}}
                    RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
    string(REGEX MATCH
           "^filterhost: --[a-z]+ needs a display to show its window on, and there is none[^\n]*\n$"
           one_line "${errors}")
    if(NOT status EQUAL 1 OR NOT one_line)
        message(FATAL_ERROR "${command}: exit ${status}, stderr:\n${errors}")
    endif()
    if(EXISTS ${OUTPUT})
        message(FATAL_ERROR "${command} wrote ${OUTPUT}")
    endif()
endforeach()
# The session's server ends by itself once its last process has; the copy goes after.
execute_process(COMMAND wineserver -w)
file(REMOVE_RECURSE ${prefix})
