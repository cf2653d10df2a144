# The build's decisions in one table. Each build folder the scripts make is one column; the build
# type comes from the scripts (scripts/test, scripts/lib/build.sh), Release where none is given.
#
# | what is compiled           | release (build/)    | ASan, UBSan, fuzz (build-asan/) | TSan (build-tsan/) |
# |----------------------------|---------------------|---------------------------------|--------------------|
# | build type, compiler       | Release, GCC        | RelWithDebInfo, clang           | RelWithDebInfo, clang |
# | our shipped code           | build type          | build type, instrumented        | build type, instrumented |
# | the tests' own code        | build type          | -O1                             | -O1                |
# | JUCE in the plug-in        | build type          | -O0                             | -O0                |
# | JUCE the fuzzers feed      | (no fuzzers)        | -O1                             | (no fuzzers)       |
# | the host tool's own JUCE   | -O1                 | -O1                             | -O1                |
# | debug information          | build type          | line tables (-g1)               | line tables (-g1)  |
# | warnings in our own code   | errors              | errors                          | errors             |
#
# Why: our code is tested as it ships, so it keeps the build's optimisation everywhere. The
# instrumented builds are about their reports, which line tables serve; unoptimised JUCE compiles
# in half the time of -O1, except the modules the fuzzers feed their inputs through, where -O1
# runs two to four times as many inputs. The host tool only loads, feeds and shows the plug-in.
#
# This file is the only caller of the per-module helpers (cmake/JuceSourceOptions.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/JuceSourceOptions.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SharedJuceObjects.cmake)

# The modules whose inputs the fuzz harnesses write (chunks, preset and settings files).
set(CORVEL_FUZZED_MODULES juce_core juce_data_structures juce_events juce_audio_processors
    juce_audio_plugin_client)

# Compiler options for every target made after this call: the sanitizers and the line tables.
macro(corvel_profile_instrumentation)
    if(CORVEL_SANITIZE AND CORVEL_TSAN)
        message(FATAL_ERROR "ThreadSanitizer cannot share a build with AddressSanitizer: use two build folders")
    endif()
    if(CORVEL_SANITIZE)
        add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        add_link_options(-fsanitize=address,undefined)
    endif()
    # Everything is instrumented for coverage, so the fuzzer sees into JUCE and the bundle too; the
    # AddressSanitizer build carries it as well, so the harnesses share its objects.
    if(CORVEL_FUZZ)
        if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            message(FATAL_ERROR "The fuzz harnesses need clang (scripts/lib/build.sh sets it)")
        endif()
        add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
        add_link_options(-fsanitize=address)
    endif()
    # JUCE compiles from source into the shared code, so its threads are instrumented too.
    if(CORVEL_TSAN)
        add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
        add_link_options(-fsanitize=thread)
    endif()
    set(CORVEL_INSTRUMENTED OFF)
    if(CORVEL_SANITIZE OR CORVEL_TSAN OR CORVEL_FUZZ)
        set(CORVEL_INSTRUMENTED ON)
        add_compile_options(-g1)
    endif()
endmacro()

# Optimisation levels of the table, once every target exists (called at the end of the top-level
# file, so every folder's sources and targets are known).
function(corvel_profile_optimisation)
    if(CORVEL_INSTRUMENTED)
        set(fuzzed "")
        if(CORVEL_FUZZ)
            set(fuzzed ${CORVEL_FUZZED_MODULES})
            corvel_juce_sources_at(${CMAKE_SOURCE_DIR} -O1 ONLY ${fuzzed})
        endif()
        corvel_juce_sources_at(${CMAKE_SOURCE_DIR} -O0 EXCEPT ${fuzzed})
        foreach(test_program corvel-tests corvel-integration-tests)
            if(TARGET ${test_program})
                target_compile_options(${test_program} PRIVATE -O1)
            endif()
        endforeach()
    endif()
    corvel_juce_sources_at(${CMAKE_SOURCE_DIR}/tools -O1)
    # Modules that read none of the hosting options link the plug-in's own objects.
    set(host_shared juce_core juce_data_structures juce_graphics juce_audio_basics)
    if("Standalone" IN_LIST CORVEL_PLUGIN_FORMATS)
        list(APPEND host_shared juce_audio_formats)
    endif()
    corvel_reuse_plugin_juce_objects(corvel-host ${CMAKE_SOURCE_DIR}/tools ${host_shared})
endfunction()
