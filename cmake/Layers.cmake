# The code is built in layers, each an object library that sees only its own headers, the
# headers of the layers it may use and the JUCE modules it may use (with their dependencies).
# A wrong include therefore fails to build. The headers are reached through a folder of links per
# layer, because the source tree's root would make every header visible.
#
# JUCE itself is compiled once, in the plug-in's shared code target; the layers compile with its
# definitions and options and their objects go into that target.

set(CORVEL_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)
option(CORVEL_PCH "Precompiled headers for JUCE and the test frameworks" ON)

# The module and every module it depends on, read from the modules' own declarations.
function(corvel_juce_module_closure out)
    set(pending ${ARGN})
    set(closure)
    while(pending)
        list(POP_FRONT pending module)
        if(module IN_LIST closure)
            continue()
        endif()
        list(APPEND closure ${module})
        file(STRINGS ${JUCE_MODULES_DIR}/${module}/${module}.h declaration REGEX "^[ \t]*dependencies:")
        string(REGEX REPLACE "^[ \t]*dependencies:[ \t]*" "" declaration "${declaration}")
        string(REGEX REPLACE "[ \t,]+" ";" declaration "${declaration}")
        list(APPEND pending ${declaration})
    endwhile()
    set(${out} ${closure} PARENT_SCOPE)
endfunction()

function(corvel_link_into folder source target)
    get_filename_component(parent ${folder}/${target} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${folder}/${target})
        file(CREATE_LINK ${source} ${folder}/${target} SYMBOLIC)
    endif()
endfunction()

# usage: corvel_add_layer(NAME SOURCES files... [USES layers...] [JUCE modules...])
# SOURCES are paths relative to the source root (headers and .cpp files).
function(corvel_add_layer name)
    cmake_parse_arguments(LAYER "" "" "SOURCES;USES;JUCE" ${ARGN})
    # Links are only ever added: removing would risk following one into the tree it points at.
    set(stage ${CORVEL_LAYER_ROOT}/${name})
    set(compiled)
    foreach(file IN LISTS LAYER_SOURCES)
        if(file MATCHES "\\.h$")
            corvel_link_into(${stage}/include ${CMAKE_SOURCE_DIR}/${file} ${file})
        else()
            list(APPEND compiled ${CMAKE_SOURCE_DIR}/${file})
        endif()
    endforeach()

    corvel_juce_module_closure(modules ${LAYER_JUCE})
    foreach(module IN LISTS modules)
        corvel_link_into(${stage}/juce ${JUCE_MODULES_DIR}/${module} ${module})
    endforeach()

    add_library(${name} OBJECT ${compiled})
    target_include_directories(${name} PUBLIC ${stage}/include)
    target_include_directories(${name} SYSTEM PUBLIC ${stage}/juce)
    target_link_libraries(${name} PUBLIC ${LAYER_USES})
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:CorvelCompressor,COMPILE_DEFINITIONS>)
    target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:CorvelCompressor,COMPILE_OPTIONS>)
    corvel_project_warnings("${compiled}")

    # The JUCE headers the layer may include, its own and those of the layers it uses, parsed once
    # for all its files. Modules another one already includes are left out, so that layers which
    # may use the same modules name the same headers and share one precompiled header.
    set(usable ${LAYER_JUCE})
    foreach(used IN LISTS LAYER_USES)
        get_property(inherited TARGET ${used} PROPERTY CORVEL_JUCE_MODULES)
        list(APPEND usable ${inherited})
    endforeach()
    list(REMOVE_DUPLICATES usable)
    set_property(TARGET ${name} PROPERTY CORVEL_JUCE_MODULES ${usable})
    set(included)
    foreach(module IN LISTS usable)
        corvel_juce_module_closure(closure ${module})
        list(REMOVE_ITEM closure ${module})
        list(APPEND included ${closure})
    endforeach()
    set(headers)
    foreach(module IN LISTS usable)
        if(NOT module IN_LIST included)
            list(APPEND headers <${module}/${module}.h>)
        endif()
    endforeach()
    list(SORT headers)
    corvel_precompile(${name} ${headers})
endfunction()

# Precompiled headers for a target of our own files only (off with -DCORVEL_PCH=OFF). The header
# is compiled with the files' warning flags: -Wpedantic changes which macros exist, and a header
# compiled without it would not be used. Targets naming the same headers share the first one's:
# each is about 300 MB and 15 s of GCC. A shared header that does not fit a target's flags is
# refused (-Winvalid-pch, an error here), never silently replaced by the text.
function(corvel_precompile target)
    if(NOT CORVEL_PCH OR NOT ARGN)
        return()
    endif()
    string(MD5 key "${ARGN}")
    get_property(owner GLOBAL PROPERTY CORVEL_PCH_OWNER_${key})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
        set_property(GLOBAL PROPERTY CORVEL_PCH_OWNER_${key} ${target})
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE ${CORVEL_WARNING_FLAGS})
    endif()
    # Clang's header records the time it was built; ccache restores it at another.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
endfunction()

# The layer's files: every header and source directly in the given folders (relative paths).
function(corvel_layer_files out)
    set(files)
    foreach(folder IN LISTS ARGN)
        file(GLOB found CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
            ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
        list(APPEND files ${found})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()
