#!/usr/bin/env bash
# In Ardour (its GUI, on JACK's dummy driver) with the built LV2, every size from 60 % up is
# reachable: the plug-in window's minimum is the editor's 60 % (it was the size the editor opened
# at, then the last size it asked for), the window made smaller by the window manager takes the
# editor down to 60 %, and the editor's corner and menu grow it again. Ardour never shrinks its
# LV2 window for a smaller request (it only lowers its minimum): there the editor fills the window
# it keeps.
# usage: ardour-lv2-resize.sh LV2_FOLDER
source "$(dirname "$0")/hostlib.sh"

[ -d "${1:-}" ] || fail "usage: $0 LV2_FOLDER"
ardour_session_with_editor "$1"
sleep 1.5

# The window's minimum, as "W H", and the toolbar Ardour puts above the editor.
minimum() {
  xprop -id "$plugin" WM_NORMAL_HINTS | awk '/minimum size/ { print $5, $7 }'
}
read -r min_w min_h < <(minimum)
[ "${min_w:-0}" -gt 0 ] && [ "$min_w" -le 492 ] \
  || fail "Ardour's window for the LV2 cannot be made smaller than ${min_w:-?} x ${min_h:-?} (the editor's 60 % is 492 x 360)"
read -r _ top_h < <(window_size "$plugin" | tr x ' ')
toolbar=$((top_h - 600))

xdotool windowsize --sync "$plugin" 492 $((360 + toolbar)) || true
expect_size "$editor" 492x360 "the editor did not follow Ardour's window made as small as it allows"

drag_editor_corner "$editor" 33 24 10
sleep 1.5
read -r w h < <(window_size "$editor" | tr x ' ')
[ "$w" -ge 700 ] || fail "a drag of the editor's corner outward did not grow it from 60 % (it is ${w}x$h)"

choose_interface_size "$editor" 2
expect_size "$editor" 1025x750 "the menu's 125 % did not grow the editor"

# A smaller size from the menu: Ardour keeps its window (at most it lowers its minimum), the editor
# fills it, and the window manager takes it down to that size.
choose_interface_size "$editor" 0
sleep 2
[ "$(window_size "$editor")" = "$(window_size "$plugin" | awk -F x -v t=$toolbar '{ print $1 "x" $2 - t }')" ] \
  || fail "the editor ($(window_size "$editor")) does not fill the window Ardour keeps ($(window_size "$plugin"))"
xdotool windowsize --sync "$plugin" 615 $((450 + toolbar)) || true
expect_size "$editor" 615x450 "the editor did not follow Ardour's window made smaller to 75 %"
read -r min_w min_h < <(minimum)
[ "$min_w" -le 492 ] || fail "after the sizes above, Ardour's window minimum is ${min_w} x ${min_h}, not the editor's 60 %"
echo "PASS: in Ardour the LV2's editor reaches 60 % through the window, and its corner and menu grow it again"
