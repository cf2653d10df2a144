# The user guide's pictures, drawn by the snapshot tool. Included by docs/CMakeLists.txt for the
# list of names; run as a script to draw them:
#   cmake -DTOOL=corvel-snapshot -DOUT=FOLDER [-DCHECK=FOLDER] -P GuidePictures.cmake
# With CHECK, each picture drawn must equal the one of the same name in that folder.

# Every picture shows the same settings while the demo signal plays: the defaults with auto
# makeup off and 2 dB of makeup, so the output meter stays below clipping.
set(CORVEL_GUIDE_PICTURES editor advanced browser)
set(CORVEL_GUIDE_COMMON --play 6 --set "Auto Makeup=off" --set "Makeup=2")
set(CORVEL_GUIDE_editor)
set(CORVEL_GUIDE_advanced --advanced)
set(CORVEL_GUIDE_browser --browser)

if(NOT CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    return()
endif()

if(NOT TOOL OR NOT OUT)
    message(FATAL_ERROR "usage: cmake -DTOOL=corvel-snapshot -DOUT=FOLDER [-DCHECK=FOLDER] -P GuidePictures.cmake")
endif()

# A home of its own: the pictures must not show the presets, favourites or Default of whoever
# builds. One factory preset is starred, so the browser shows its Favourites section.
set(home ${OUT}/home)
file(REMOVE_RECURSE ${home})
file(WRITE "${home}/Documents/Halvane Engineering/Vise/Favourites.txt" "F:Vocal Smooth\r\n")
set(ENV{HOME} ${home})

set(stale)
foreach(name IN LISTS CORVEL_GUIDE_PICTURES)
    execute_process(COMMAND ${TOOL} ${OUT}/${name}.png ${CORVEL_GUIDE_COMMON} ${CORVEL_GUIDE_${name}}
        RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "corvel-snapshot failed (${result}) for ${name}.png")
    endif()

    if(CHECK)
        execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name}.png ${CHECK}/${name}.png
            RESULT_VARIABLE different)
        if(NOT different EQUAL 0)
            list(APPEND stale ${name}.png)
        endif()
    endif()
endforeach()
file(REMOVE_RECURSE ${home})

if(stale)
    list(JOIN stale ", " stale)
    message(FATAL_ERROR "The guide's pictures differ from what the editor draws now: ${stale} in ${CHECK} "
        "(the new ones are in ${OUT}). Refresh them with: cmake --build build --target update-guide-pictures")
endif()
