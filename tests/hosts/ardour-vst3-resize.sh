#!/usr/bin/env bash
# In Ardour (its GUI, on JACK's dummy driver) with the built VST3, the editor reaches every size
# from 60 % up, both ways: the plug-in window's minimum is the editor's 60 % (it was the size the
# editor opened at), the menu's sizes shrink and grow it (75 % after 125 %), its corner drags it
# down to 60 % and up again, and the window made smaller by the window manager takes the editor
# with it.
# usage: ardour-vst3-resize.sh LV2_FOLDER VST3_BUNDLE
source "$(dirname "$0")/hostlib.sh"

[ -d "${1:-}" ] && [ -d "${2:-}" ] || fail "usage: $0 LV2_FOLDER VST3_BUNDLE"
ardour_session_with_editor "$1" "$2"
sleep 1

read -r min_w min_h < <(xprop -id "$plugin" WM_NORMAL_HINTS | awk '/minimum size/ { print $5, $7 }')
[ "${min_w:-0}" -gt 0 ] && [ "$min_w" -le 492 ] \
  || fail "Ardour's window for the VST3 cannot be made smaller than ${min_w:-?} x ${min_h:-?} (the editor's 60 % is 492 x 360)"

choose_interface_size "$editor" 2
expect_size "$editor" 1025x750 "the menu's 125 % did not grow the editor"
choose_interface_size "$editor" 0
expect_size "$editor" 615x450 "the menu's 75 % after 125 % did not shrink the editor"
choose_interface_size "$editor" 1
expect_size "$editor" 820x600 "the menu's 100 % after 75 % did not grow the editor"

drag_editor_corner "$editor" -20 -15 20
expect_size "$editor" 492x360 "a drag of the editor's corner inward did not take it down to 60 %"
drag_editor_corner "$editor" 33 24 10
sleep 1.5
read -r w h < <(window_size "$editor" | tr x ' ')
[ "$w" -ge 700 ] || fail "a drag of the editor's corner outward did not grow it from 60 % (it is ${w}x$h)"

# Ardour's window made 600 wide by the window manager: the editor takes that width, at its aspect.
xdotool windowsize --sync "$plugin" 600 500 || true
expect_size "$editor" 600x439 "the editor did not follow Ardour's window made smaller"
echo "PASS: in Ardour the VST3's editor shrinks and grows by its menu, its corner and the window, down to 60 %"
