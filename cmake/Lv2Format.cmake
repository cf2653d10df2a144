# The LV2 format's own steps, on top of JUCE's: an entry point that keeps unconnected audio inputs
# away from JUCE's wrapper and runs long blocks in pieces (formats/lv2/Lv2PortGuard.cpp takes JUCE's
# descriptor under another name), and a repair of the description JUCE's helper writes (tools/lv2ttl).
set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp
    DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES COMPILE_DEFINITIONS "lv2_descriptor=corvel_juce_lv2_descriptor;lv2ui_descriptor=corvel_juce_lv2ui_descriptor;dispatchNextMessageOnSystemQueue=corvelDispatchNextMessage")

# The parameters are control ports as well (formats/lv2/Lv2ControlPorts.cpp, whose entry point
# learns each instance's processor from the wrapped createPluginFilter), the UI writes its edits
# and gestures to them (formats/lv2/Lv2UiBridge.cpp), long blocks run in pieces
# (formats/lv2/Lv2BlockSplit.cpp), and the wrapper's message thread waits for its messages instead
# of polling every millisecond (formats/linux/PluginMessageWait.cpp).
set(CORVEL_LV2_GUARD_SOURCES
    ${CMAKE_SOURCE_DIR}/formats/lv2/Lv2PortGuard.cpp
    ${CMAKE_SOURCE_DIR}/formats/lv2/Lv2ControlPorts.cpp
    ${CMAKE_SOURCE_DIR}/formats/lv2/Lv2UiBridge.cpp
    ${CMAKE_SOURCE_DIR}/formats/lv2/Lv2HostResize.cpp
    ${CMAKE_SOURCE_DIR}/formats/lv2/Lv2BlockSplit.cpp
    ${CMAKE_SOURCE_DIR}/formats/linux/PluginMessageWait.cpp)
target_sources(CorvelCompressor_LV2 PRIVATE ${CORVEL_LV2_GUARD_SOURCES})
target_link_options(CorvelCompressor_LV2 PRIVATE -Wl,--wrap=_Z18createPluginFilterv)
corvel_project_warnings("${CORVEL_LV2_GUARD_SOURCES}")

set(CORVEL_LV2TTL_SOURCES
    ${CMAKE_SOURCE_DIR}/tools/lv2ttl/TurtleFix.cpp
    ${CMAKE_SOURCE_DIR}/tools/lv2ttl/ControlPorts.cpp
    ${CMAKE_SOURCE_DIR}/tools/lv2ttl/Main.cpp)
add_executable(corvel-lv2-ttl ${CORVEL_LV2TTL_SOURCES})
corvel_project_warnings("${CORVEL_LV2TTL_SOURCES}")

# Runs after JUCE's own post-build step that writes dsp.ttl into the bundle.
add_dependencies(CorvelCompressor_LV2 corvel-lv2-ttl)
add_custom_command(TARGET CorvelCompressor_LV2 POST_BUILD
    COMMAND corvel-lv2-ttl "$<TARGET_FILE_DIR:CorvelCompressor_LV2>/dsp.ttl" bypass
    VERBATIM)
