# Strict warnings for the project's own sources only: JUCE's module sources compile in the same
# targets and are not ours to fix.
set(CORVEL_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor -Woverloaded-virtual
    -Wunused -Wimplicit-fallthrough -Werror)

# Source properties are seen only by targets of the folder they are set in: the root's (the
# layers) and the caller's (tests, tools, benchmarks).
function(corvel_project_warnings sources)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        set_property(SOURCE ${sources} DIRECTORY ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}
            APPEND PROPERTY COMPILE_OPTIONS ${CORVEL_WARNING_FLAGS})
    endif()
endfunction()
