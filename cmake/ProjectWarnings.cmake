# Strict warnings for the project's own sources only: JUCE's module sources compile in the same
# targets and are not ours to fix.
set(CORVEL_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor -Woverloaded-virtual
    -Wunused -Wimplicit-fallthrough)
# Errors in the release build. GCC's flow-based warnings differ between optimisation levels, so
# the sanitizer builds (-O1) report them without stopping.
if(NOT CORVEL_SANITIZE AND NOT CORVEL_TSAN)
    list(APPEND CORVEL_WARNING_FLAGS -Werror)
endif()

function(corvel_project_warnings sources)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        set_source_files_properties(${sources} DIRECTORY ${CMAKE_SOURCE_DIR}
            PROPERTIES COMPILE_OPTIONS "${CORVEL_WARNING_FLAGS}")
    endif()
endfunction()
