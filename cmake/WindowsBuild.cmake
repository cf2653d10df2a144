# The Windows x64 build (cross-built with MinGW-w64, see scripts/windows): the VST3 and the host
# tool only. Debian's JUCE leaves out its bundled image codecs, so libpng and libjpeg come from
# CORVEL_MINGW_PREFIX (cross-built by the script) and zlib from the toolchain.
set(CORVEL_PLUGIN_FORMATS VST3)

# The toolchain also has zlib as a DLL; the binaries carry their libraries.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

function(corvel_link_image_codecs target)
    target_link_libraries(${target} PRIVATE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
endfunction()
