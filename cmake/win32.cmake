# Windows builds: the module, the Windows test executables and the host, all of one
# width: i686 (build/win32: Kestrane.8bf) or x64 (build/win64: Kestrane64.8bf), chosen
# by the toolchain file.
enable_language(RC)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(KESTRANE_MODULE_BITS 64)
    set(KESTRANE_MODULE_NAME Kestrane64)
    set(KESTRANE_MINGW_ROOT /usr/x86_64-w64-mingw32)
    # x64 has one calling convention and exports carry no decoration.
    set(KESTRANE_DLL_ENTRY DLLMain)
    set(KESTRANE_DEF_FILE ${KESTRANE_ROOT}/src/entry/kestrane64.def)
else()
    set(KESTRANE_MODULE_BITS 32)
    set(KESTRANE_MODULE_NAME Kestrane)
    set(KESTRANE_MINGW_ROOT /usr/i686-w64-mingw32)
    set(KESTRANE_DLL_ENTRY _DLLMain@12)
    set(KESTRANE_DEF_FILE ${KESTRANE_ROOT}/src/entry/kestrane.def)
endif()

# Floating point exactly as the native build: SSE2 scalar, no contraction, no x87
# excess precision. No exceptions or RTTI in the module.
set(KESTRANE_FP_FLAGS -msse2 -mfpmath=sse -ffp-contract=off)
set(KESTRANE_WARNINGS -Wall -Wextra -Werror)
if(KESTRANE_MODULE_BITS EQUAL 64)
    # Where pointers and integers part ways in width: casts between them that lose or
    # invent bits are errors.
    list(APPEND KESTRANE_WARNINGS -Wint-to-pointer-cast
         $<$<COMPILE_LANGUAGE:C>:-Wpointer-to-int-cast>)
endif()
add_compile_options(${KESTRANE_FP_FLAGS})
# Static runtime: no MinGW DLL needs to lie beside any executable.
add_link_options(-static -static-libgcc -static-libstdc++)

# The module's objects, shared by the DLL and the Windows tests that exercise its
# Windows-only parts directly. The msvcrt stdio (not MinGW's) is what the DLL can
# use, since MinGW's start-up code never runs in it.
add_library(kestrane_module OBJECT ${KESTRANE_SOURCES})
target_include_directories(kestrane_module PUBLIC ${KESTRANE_ROOT}/src)
target_compile_definitions(kestrane_module PUBLIC __USE_MINGW_ANSI_STDIO=0
                           WIN32_LEAN_AND_MEAN NOMINMAX)
target_compile_options(kestrane_module PRIVATE ${KESTRANE_WARNINGS}
                       $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
# The vector noise kernels: GCC does not align Windows stacks to 32 bytes for spilled
# ymm registers, so their aligned moves are assembled as unaligned ones.
set(KESTRANE_VECTOR_FILE_OPTIONS -Wa,-muse-unaligned-vector-move)
if(KESTRANE_MODULE_BITS EQUAL 32)
    # A 32-bit host may call in with a stack aligned to 4 bytes only; the vector
    # kernels realign their own frames.
    list(APPEND KESTRANE_VECTOR_FILE_OPTIONS -mstackrealign)
endif()
set_source_files_properties(${KESTRANE_ROOT}/src/render/noise_row_avx2.cpp
                            ${KESTRANE_ROOT}/src/render/noise_row_sse2.cpp PROPERTIES
                            COMPILE_OPTIONS "${KESTRANE_VECTOR_FILE_OPTIONS}")

set(KESTRANE_SYSTEM_LIBS comctl32 gdi32 user32 kernel32 msvcrt)

add_library(kestrane_module_lib STATIC $<TARGET_OBJECTS:kestrane_module>)
target_include_directories(kestrane_module_lib PUBLIC ${KESTRANE_ROOT}/src)
target_compile_definitions(kestrane_module_lib PUBLIC __USE_MINGW_ANSI_STDIO=0
                           WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(kestrane_module_lib PUBLIC ${KESTRANE_SYSTEM_LIBS})

# Resources: res/CMakeLists.txt (if present) defines KESTRANE_RESOURCE_FILES.
set(KESTRANE_RESOURCE_FILES "")
if(EXISTS ${KESTRANE_ROOT}/res/CMakeLists.txt)
    add_subdirectory(${KESTRANE_ROOT}/res ${CMAKE_BINARY_DIR}/res)
endif()

# The target is Kestrane in both builds; its file is Kestrane.8bf or Kestrane64.8bf.
add_library(Kestrane SHARED $<TARGET_OBJECTS:kestrane_module> ${KESTRANE_RESOURCE_FILES}
            ${KESTRANE_DEF_FILE})
set_target_properties(Kestrane PROPERTIES PREFIX "" SUFFIX ".8bf"
                      OUTPUT_NAME ${KESTRANE_MODULE_NAME}
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# DLLMain is the entry point; MinGW's start-up code is not linked and never runs.
target_link_options(Kestrane PRIVATE -nostartfiles -Wl,-e,${KESTRANE_DLL_ENTRY}
                    -Wl,--no-undefined -s)
if(KESTRANE_MODULE_BITS EQUAL 32)
    target_link_options(Kestrane PRIVATE -Wl,--enable-stdcall-fixup)
endif()
target_link_libraries(Kestrane PRIVATE ${KESTRANE_SYSTEM_LIBS})
set(KESTRANE_MODULE_PATH ${CMAKE_BINARY_DIR}/${KESTRANE_MODULE_NAME}.8bf)

# GoogleTest, built from the machine's sources with the cross compiler.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The build of the other width, for the tests that run both modules or give a host a
# plug-in of the other width: build/win64 beside build/win32 and the other way round.
if(KESTRANE_MODULE_BITS EQUAL 64)
    set(KESTRANE_OTHER_WIDTH_DEFAULT ${CMAKE_BINARY_DIR}/../win32)
else()
    set(KESTRANE_OTHER_WIDTH_DEFAULT ${CMAKE_BINARY_DIR}/../win64)
endif()
get_filename_component(KESTRANE_OTHER_WIDTH_DEFAULT ${KESTRANE_OTHER_WIDTH_DEFAULT} ABSOLUTE)
set(KESTRANE_OTHER_WIDTH_BUILD ${KESTRANE_OTHER_WIDTH_DEFAULT} CACHE PATH
    "The Windows build of the other width")

# Wine runs every Windows test; the wrapper knows the build's own prefix.
set(KESTRANE_WINEPREFIX ${CMAKE_BINARY_DIR}/../wineprefix)
configure_file(${KESTRANE_ROOT}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)

# kestrane_wine_test(name sources...): one Windows test executable per area (each
# Wine start costs time), run under Wine by CTest from the build directory, with the
# built module's path in KESTRANE_MODULE.
function(kestrane_wine_test name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE kestrane_module_lib gtest gtest_main)
    target_include_directories(${name} PRIVATE ${KESTRANE_ROOT}/tests/win/support)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                          ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${CMAKE_BINARY_DIR}/wine-run.sh
             $<TARGET_FILE:${name}> WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "KESTRANE_MODULE=${KESTRANE_MODULE_PATH};KESTRANE_ROOT=${KESTRANE_ROOT};KESTRANE_BUILD=${CMAKE_BINARY_DIR};KESTRANE_OTHER_BUILD=${KESTRANE_OTHER_WIDTH_BUILD}"
        TIMEOUT 600)
endfunction()
