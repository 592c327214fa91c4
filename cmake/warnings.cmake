# The warnings of every target of the project, in every build: link kestrane_warnings
# (PRIVATE) and the target's own C and C++ sources compile with them, as errors.
add_library(kestrane_warnings INTERFACE)
target_compile_options(kestrane_warnings INTERFACE
    "$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-Werror;-Wshadow>"
    $<$<COMPILE_LANGUAGE:CXX>:-Wconversion-null>)
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    # Where pointers and integers part ways in width: casts between them that lose or
    # invent bits are errors.
    target_compile_options(kestrane_warnings INTERFACE
        $<$<COMPILE_LANGUAGE:C,CXX>:-Wint-to-pointer-cast>
        $<$<COMPILE_LANGUAGE:C>:-Wpointer-to-int-cast>)
endif()
