# Windows builds: the module, the Windows test executables and the host, all of one
# width: i686 (build/win32: Kestrane.8bf) or x64 (build/win64: Kestrane64.8bf), chosen
# by the toolchain file.
enable_language(RC)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(KESTRANE_MODULE_BITS 64)
    set(KESTRANE_MODULE_NAME Kestrane64)
    # x64 has one calling convention and exports carry no decoration.
    set(KESTRANE_DLL_ENTRY DLLMain)
    set(KESTRANE_DEF_FILE ${KESTRANE_ROOT}/src/entry/kestrane64.def)
else()
    set(KESTRANE_MODULE_BITS 32)
    set(KESTRANE_MODULE_NAME Kestrane)
    set(KESTRANE_DLL_ENTRY _DLLMain@12)
    set(KESTRANE_DEF_FILE ${KESTRANE_ROOT}/src/entry/kestrane.def)
endif()

# Floating point exactly as the native build: SSE2 scalar, no contraction, no x87
# excess precision. No exceptions or RTTI in the module (src/CMakeLists.txt).
set(KESTRANE_FP_FLAGS -msse2 -mfpmath=sse -ffp-contract=off)
add_compile_options(${KESTRANE_FP_FLAGS})
# Static runtime: no MinGW DLL needs to lie beside any executable.
add_link_options(-static -static-libgcc -static-libstdc++)
# The same source gives the same bytes wherever it is checked out and whenever it is
# built: no link time in the PE headers, and the checkout's folder written as "." in
# whatever names a source file (assertions, __FILE__).
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options(-ffile-prefix-map=${KESTRANE_ROOT}=. -fmacro-prefix-map=${KESTRANE_ROOT}=.)

# The module imports these. comctl32 among them: loaded only when the dialog opened, its
# start-up could deadlock with the host's other threads (src/ui/common_controls.h). The
# Windows tests link them as well.
set(KESTRANE_MODULE_SYSTEM_LIBS comctl32 gdi32 user32 kernel32 msvcrt)
set(KESTRANE_SYSTEM_LIBS ${KESTRANE_MODULE_SYSTEM_LIBS})
# Where src/CMakeLists.txt puts the DLL (the target Kestrane).
set(KESTRANE_MODULE_PATH ${CMAKE_BINARY_DIR}/${KESTRANE_MODULE_NAME}.8bf)

# GoogleTest, built from the machine's sources (Debian's googletest package puts them
# under <prefix>/src/googletest) with the cross compiler.
find_path(KESTRANE_GOOGLETEST_SOURCE_DIR NAMES googletest/src/gtest-all.cc
          PATHS ${CMAKE_SYSTEM_PREFIX_PATH} PATH_SUFFIXES src/googletest
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          DOC "The GoogleTest sources, built with the cross compiler")
if(NOT KESTRANE_GOOGLETEST_SOURCE_DIR)
    message(FATAL_ERROR "GoogleTest's sources not found: install googletest or set "
                        "KESTRANE_GOOGLETEST_SOURCE_DIR")
endif()
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KESTRANE_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL)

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

# Wine runs every Windows test; the wrapper knows the build's own prefix. 64-bit
# programs go straight to Wine's 64-bit loader: the wine command starts the 32-bit one,
# which starts the other for them (a process more, and GNU time would measure it).
set(KESTRANE_WINEPREFIX ${CMAKE_BINARY_DIR}/../wineprefix)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    find_program(KESTRANE_WINE_LOADER NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
endif()
if(NOT KESTRANE_WINE_LOADER)
    set(KESTRANE_WINE_LOADER wine)
endif()
configure_file(${KESTRANE_ROOT}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
               GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)

# kestrane_wine_test(name sources...): one Windows test executable per area (each
# Wine start costs time), run under Wine by CTest from the build directory, with the
# built module's path in KESTRANE_MODULE.
function(kestrane_wine_test name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE kestrane_module_lib kestrane_warnings gtest gtest_main)
    target_include_directories(${name} PRIVATE ${KESTRANE_ROOT}/tests/win/support)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                          ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${CMAKE_BINARY_DIR}/wine-run.sh
             $<TARGET_FILE:${name}> WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "KESTRANE_MODULE=${KESTRANE_MODULE_PATH};KESTRANE_ROOT=${KESTRANE_ROOT};KESTRANE_BUILD=${CMAKE_BINARY_DIR};KESTRANE_OTHER_BUILD=${KESTRANE_OTHER_WIDTH_BUILD}"
        TIMEOUT 600)
endfunction()
