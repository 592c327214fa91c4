# Native build: the portable core (src/CMakeLists.txt) for unit tests under the
# sanitizers, the build-time generator, fuzzers and benchmarks.
option(KESTRANE_SANITIZE "Build with address and undefined-behaviour sanitizers" ON)
# The fuzz build (clang): everything instrumented for libFuzzer besides the sanitizers;
# only the fuzz targets link the fuzzer's main.
option(KESTRANE_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
# The thread sanitizer in place of the address and undefined-behaviour ones (they cannot
# share a process): for the threaded render pass, its tests and its fuzz target.
option(KESTRANE_TSAN "Build with the thread sanitizer instead" OFF)

set(KESTRANE_FP_FLAGS -ffp-contract=off)
if(KESTRANE_TSAN)
    set(KESTRANE_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
else()
    set(KESTRANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
endif()
if(KESTRANE_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KESTRANE_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
endif()
# Under the thread sanitizer the fuzzer's coverage counters, bumped from every thread
# without a lock, would be reported as races in whatever code they count: there only
# the fuzz targets' own sources count coverage (fuzz/CMakeLists.txt).
if(KESTRANE_FUZZ AND NOT KESTRANE_TSAN)
    add_compile_options(-fsanitize=fuzzer-no-link ${KESTRANE_SANITIZER_FLAGS})
    add_link_options(${KESTRANE_SANITIZER_FLAGS})
elseif(KESTRANE_SANITIZE OR KESTRANE_TSAN)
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
