# Native build: the portable core (src/CMakeLists.txt) for unit tests under the
# sanitizers, the build-time generator, fuzzers and benchmarks.
option(KESTRANE_SANITIZE "Build with address and undefined-behaviour sanitizers" ON)
# The fuzz build (clang): everything instrumented for libFuzzer besides the sanitizers;
# only the fuzz targets link the fuzzer's main.
option(KESTRANE_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

set(KESTRANE_FP_FLAGS -ffp-contract=off)
if(KESTRANE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KESTRANE_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(KESTRANE_SANITIZE)
    set(KESTRANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_compile_options(${KESTRANE_SANITIZER_FLAGS})
    add_link_options(${KESTRANE_SANITIZER_FLAGS})
endif()

find_package(GTest REQUIRED)
include(GoogleTest)

# kestrane_native_test(name sources...): a GoogleTest executable over the core. Every
# parameterised suite names its cases; NO_PRETTY_VALUES keeps the printed parameter
# (a byte dump for a struct) out of the CTest names.
function(kestrane_native_test name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE kestrane_core kestrane_test_support
                          kestrane_warnings GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES ENVIRONMENT "KESTRANE_ROOT=${KESTRANE_ROOT}")
endfunction()
