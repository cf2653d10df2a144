# The VST3 format's own step on top of JUCE's: an entry point that hands out JUCE's factory behind
# one that guards the audio component's setState and splits long blocks
# (formats/vst3/Vst3StateGuard.cpp takes JUCE's entry point under another name).
set_property(SOURCE ${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    DIRECTORY ${CMAKE_SOURCE_DIR}
    APPEND PROPERTY COMPILE_DEFINITIONS GetPluginFactory=corvel_juce_GetPluginFactory)
# Its message thread waits for its messages instead of polling every millisecond on Linux
# (formats/linux/PluginMessageWait.cpp).
set_property(SOURCE ${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    DIRECTORY ${CMAKE_SOURCE_DIR}
    APPEND PROPERTY COMPILE_DEFINITIONS dispatchNextMessageOnSystemQueue=corvelDispatchNextMessage)
# Its audio thread reads the buses' channel mappings in place instead of copying them (an allocation
# per bus and block): formats/vst3/shim stands before JUCE's modules for that source only.
set_property(SOURCE ${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp
    DIRECTORY ${CMAKE_SOURCE_DIR}
    APPEND PROPERTY COMPILE_OPTIONS -I${CMAKE_SOURCE_DIR}/formats/vst3/shim)

set(CORVEL_VST3_GUARD_SOURCES
    ${CMAKE_SOURCE_DIR}/formats/vst3/ChunkTrailer.cpp
    ${CMAKE_SOURCE_DIR}/formats/vst3/ControllerGuard.cpp
    ${CMAKE_SOURCE_DIR}/formats/vst3/MemoryStream.cpp
    ${CMAKE_SOURCE_DIR}/formats/vst3/ProcessSplitter.cpp
    ${CMAKE_SOURCE_DIR}/formats/vst3/Vst3StateGuard.cpp
    ${CMAKE_SOURCE_DIR}/formats/vst3/ViewGuard.cpp
    ${CMAKE_SOURCE_DIR}/formats/linux/PluginMessageWait.cpp)
target_sources(CorvelCompressor_VST3 PRIVATE ${CORVEL_VST3_GUARD_SOURCES})
corvel_project_warnings("${CORVEL_VST3_GUARD_SOURCES}")
