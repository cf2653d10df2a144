# JUCE's module sources compiled at -O1 for the targets of one folder (source properties reach
# only the folder they are set for). They build in half the time; Debug keeps its -O0.
function(corvel_juce_sources_at_o1 folder)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        file(GLOB sources ${JUCE_MODULES_DIR}/*/juce_*.cpp)
        set_property(SOURCE ${sources} DIRECTORY ${folder}
            APPEND PROPERTY COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O1>)
    endif()
endfunction()
