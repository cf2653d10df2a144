#!/usr/bin/env bash
# In jalv.gtk3, edits made in the LV2 editor reach the host's control ports: a typed Threshold and
# a dragged Ratio are the port values jalv saves in its state (it saves what the host holds).
# usage: jalv-edits.sh LV2_FOLDER (the folder that holds the built bundle)
source "$(dirname "$0")/hostlib.sh"

[ -d "${1:-}" ] || fail "usage: $0 LV2_FOLDER"
open_jalv_editor "$1"

# Threshold typed, Ratio dragged up by 60 px.
xdotool mousemove $((ex + 211)) $((ey + 475)) click --repeat 2 --delay 80 1
sleep 0.5
xdotool type -- "-24"
xdotool key Return
sleep 0.5
xdotool mousemove $((ex + 271)) $((ey + 475)) mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove_relative -- 0 -10
  sleep 0.05
done
xdotool mouseup 1
sleep 0.5

jalv_save_state saved

threshold=$(saved_port_value saved threshold)
ratio=$(saved_port_value saved ratio)
[ -n "$threshold" ] || fail "jalv's state has no threshold port: $(cat "$work/saved/state.ttl")"
awk -v v="$threshold" 'BEGIN { exit !(v > -24.05 && v < -23.95) }' \
  || fail "the Threshold typed in the editor (-24) is not the host's port value ($threshold)"
awk -v v="$ratio" 'BEGIN { exit !(v > 4.5) }' \
  || fail "the Ratio dragged up in the editor is not the host's port value ($ratio, default 4)"
echo "PASS: the editor's typed Threshold ($threshold) and dragged Ratio ($ratio) are jalv's port values"
