# A program of another folder links the plug-in's compiled JUCE modules instead of compiling them
# a second time. That is sound only for modules whose code reads none of the options such a
# program sets differently (hosting formats, modal loops, standalone application), and it finds the
# objects by CMake's object names (<source>.o, or .obj): both are checked here.
# usage: corvel_reuse_plugin_juce_objects(target folder module...)
function(corvel_reuse_plugin_juce_objects target folder)
    set(options "JUCE_PLUGINHOST_[A-Z0-9_]+|JUCE_MODAL_LOOPS_PERMITTED|JUCE_STANDALONE_APPLICATION")
    if(NOT CMAKE_CXX_OUTPUT_EXTENSION MATCHES "^\\.(o|obj)$")
        message(FATAL_ERROR "Objects end in ${CMAKE_CXX_OUTPUT_EXTENSION}: ${target} cannot find the plug-in's JUCE objects")
    endif()
    foreach(module IN LISTS ARGN)
        file(GLOB_RECURSE module_files ${JUCE_MODULES_DIR}/${module}/*.h ${JUCE_MODULES_DIR}/${module}/*.cpp)
        foreach(file IN LISTS module_files)
            file(STRINGS ${file} conditions REGEX "^[ \t]*#[ \t]*(el)?if.*(${options})")
            foreach(line IN LISTS conditions)
                # Supplying a default (`#if ! defined (OPTION)`) is not reading the option.
                string(REGEX REPLACE "defined[ \t]*\\(?[ \t]*(${options})[ \t]*\\)?" "" rest "${line}")
                if(rest MATCHES "${options}")
                    message(FATAL_ERROR "${module} reads a hosting option (${file}: ${line}); ${target} must compile it itself")
                endif()
            endforeach()
        endforeach()
        set_source_files_properties(${JUCE_MODULES_DIR}/${module}/${module}.cpp
            DIRECTORY ${folder} PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
    list(JOIN ARGN "|" pattern)
    target_sources(${target} PRIVATE
        "$<FILTER:$<TARGET_OBJECTS:CorvelCompressor>,INCLUDE,/(${pattern})\\.cpp\\.o(bj)?$>")
    add_dependencies(${target} CorvelCompressor)
endfunction()
