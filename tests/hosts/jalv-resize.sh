#!/usr/bin/env bash
# In jalv.gtk3, the editor reaches every size from 60 % up, both ways: the host window's minimum
# is the editor's 60 % from the start (GTK hosts take it from the editor window's size hints), a
# window shrunk to it holds the editor at 492 x 360, the editor's corner grows it again, and where
# jalv keeps its window larger than the editor asked for (it never shrinks its window), the
# editor fills the window it has.
# usage: jalv-resize.sh LV2_FOLDER (the folder that holds the built bundle)
source "$(dirname "$0")/hostlib.sh"

[ -d "${1:-}" ] || fail "usage: $0 LV2_FOLDER"
open_jalv_editor "$1"
sleep 1

# The host window's minimum size (WM_NORMAL_HINTS), as "W H".
host_minimum() {
  xprop -id "$top" WM_NORMAL_HINTS | awk '/minimum size/ { print $5, $7 }'
}
# The editor window's size, as "WxH".
editor_size() {
  xwininfo -id "$editor" | awk '/^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print w "x" h }'
}
# The window jalv holds the editor in (the editor window's parent), as "WxH".
holder_size() {
  local parent
  parent=$(xwininfo -children -id "$editor" | awk '/Parent window id/ { print $4 }')
  xwininfo -id "$parent" | awk '/^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print w "x" h }'
}

read -r min_w min_h < <(host_minimum)
[ "${min_w:-0}" -eq 492 ] \
  || fail "jalv's window cannot be made smaller than ${min_w}x${min_h} (the editor's 60 % is 492 wide)"

# Shrunk through the window manager to 60 % (plus jalv's menu bar), the editor follows.
xdotool windowsize --sync "$top" 492 "$min_h" || true
wait_for 5 "the editor did not follow jalv's window down to 60 % (it is $(editor_size))" \
  sh -c "[ \"\$(xwininfo -id $editor | awk '/^  Width/ { w = \$2 } /^  Height/ { h = \$2 } END { print w \"x\" h }')\" = 492x360 ]"

# The editor's corner grows it again (and jalv's window with it).
read -r ex ey < <(window_origin "$editor")
xdotool mousemove $((ex + 489)) $((ey + 357)) mousedown 1
for _ in $(seq 10); do
  xdotool mousemove_relative -- 33 24
  sleep 0.05
done
xdotool mouseup 1
sleep 1.5
read -r w h < <(editor_size | tr x ' ')
[ "$w" -ge 700 ] || fail "a drag of the editor's corner outward did not grow it from 60 % (it is ${w}x$h)"

# jalv never shrinks its window for the editor: after a drag inward the editor fills what it has.
read -r ex ey < <(window_origin "$editor")
xdotool mousemove $((ex + w - 3)) $((ey + h - 3)) mousedown 1
for _ in $(seq 6); do
  xdotool mousemove_relative -- -20 -15
  sleep 0.05
done
xdotool mouseup 1
wait_for 5 "the editor ($(editor_size)) does not fill the window jalv keeps ($(holder_size))" \
  sh -c "[ \"\$(xwininfo -id $editor | awk '/^  Width/ { w = \$2 } /^  Height/ { h = \$2 } END { print w \"x\" h }')\" = \"\$(xwininfo -id \$(xwininfo -children -id $editor | awk '/Parent window id/ { print \$4 }') | awk '/^  Width/ { w = \$2 } /^  Height/ { h = \$2 } END { print w \"x\" h }')\" ]"
echo "PASS: jalv's window shrinks to the editor's 60 %, the corner grows it again, and the editor fills the window jalv keeps"
