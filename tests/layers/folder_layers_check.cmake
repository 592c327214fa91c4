# cmake -DSOURCE_DIR=<dir> -P folder_layers_check.cmake
#
# The folders under SOURCE_DIR are layers, as SOURCE_DIR/layers.cmake lists them: each
# includes only from the folders it uses and, through them, from what they use. Reads
# every quoted #include of the headers and sources, maps each file to its top folder,
# prints the folder graph (one line per folder with what it includes), and fails on
# every include that goes against the table, on a folder the table does not name, and
# on a table whose folders use a folder listed above them.
cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "SOURCE_DIR must name the source folder")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
include("${SOURCE_DIR}/layers.cmake")

set(faults "")

# The table itself: every used folder is a layer listed before its user.
set(listed "")
foreach(layer IN LISTS KESTRANE_LAYERS)
    foreach(used IN LISTS KESTRANE_LAYER_USES_${layer})
        if(NOT used IN_LIST listed)
            list(APPEND faults "layers.cmake: ${layer} uses ${used}, which is not listed below it")
        endif()
    endforeach()
    list(APPEND listed "${layer}")
endforeach()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT files)
set(folders "")
foreach(file IN LISTS files)
    string(REGEX MATCH "^[^/]+" folder "${file}")
    if(folder STREQUAL file)
        continue()  # a file at the top belongs to no layer
    endif()
    if(NOT folder IN_LIST KESTRANE_LAYERS AND NOT folder IN_LIST folders)
        list(APPEND faults "${folder}/ is a folder that layers.cmake does not list")
    endif()
    list(APPEND folders "${folder}")
    get_filename_component(file_dir "${SOURCE_DIR}/${file}" DIRECTORY)
    file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
        # As the compiler looks: beside the including file first, then under SOURCE_DIR.
        if(EXISTS "${file_dir}/${included}")
            get_filename_component(target "${file_dir}/${included}" ABSOLUTE)
        elseif(EXISTS "${SOURCE_DIR}/${included}")
            get_filename_component(target "${SOURCE_DIR}/${included}" ABSOLUTE)
        else()
            continue()  # a header from outside the tree
        endif()
        file(RELATIVE_PATH target "${SOURCE_DIR}" "${target}")
        string(REGEX MATCH "^[^/]+" target_folder "${target}")
        if(target_folder STREQUAL target OR target_folder STREQUAL folder)
            continue()
        endif()
        list(APPEND edges_${folder} "${target_folder}")
        if(target_folder STREQUAL ".." OR NOT target_folder IN_LIST KESTRANE_LAYER_REACH_${folder})
            list(APPEND faults "${file} -> ${target}: ${folder} does not use ${target_folder}")
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES folders)

foreach(folder IN LISTS folders)
    if(DEFINED edges_${folder})
        list(REMOVE_DUPLICATES edges_${folder})
        list(SORT edges_${folder})
    endif()
    string(REPLACE ";" " " shown "${edges_${folder}}")
    message(STATUS "${folder} -> ${shown}")
endforeach()

if(faults)
    foreach(fault IN LISTS faults)
        message(STATUS "  against the layers: ${fault}")
    endforeach()
    list(LENGTH faults count)
    message(FATAL_ERROR "${count} include(s) or table entries against the layers")
endif()
message(STATUS "every include follows the layers")
