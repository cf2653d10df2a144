#!/usr/bin/env bash
# In jalv.gtk3, a click on the editor's Bypass chip sticks: it reaches the host as the plug-in's
# enabled port (0 = bypassed), which JUCE's wrapper turns into the bypass in every block, and the
# chip stays on. A second click enables the plug-in again.
# usage: jalv-bypass.sh LV2_FOLDER HOST_TOOL (the folder that holds the built bundle; corvel-host)
source "$(dirname "$0")/hostlib.sh"

[ -d "${1:-}" ] && [ -x "${2:-}" ] || fail "usage: $0 LV2_FOLDER HOST_TOOL"
host_tool=$2
open_jalv_editor "$1"
sleep 0.5

# The chip's face on the screen, with the pointer away from it (hovering lights it too).
chip_picture() {
  xdotool mousemove $((ex + 400)) $((ey + 150))
  sleep 0.5
  "$host_tool" screen "$work/$1.png" $((ex + 720)) $((ey + 574)) 90 22 >/dev/null
}

chip_picture off
xdotool mousemove $((ex + 763)) $((ey + 585)) click 1
sleep 1 # many blocks: the wrapper would have put the bypass back from the port by now
jalv_save_state bypassed
value=$(saved_port_value bypassed enabled)
[ -n "$value" ] || fail "jalv's state has no enabled port: $(cat "$work/bypassed/state.ttl")"
awk -v v="$value" 'BEGIN { exit !(v < 0.5) }' || fail "a click on Bypass did not reach jalv's enabled port (it holds $value)"
chip_picture on
[ "$("$host_tool" picture-diff "$work/off.png" "$work/on.png" | awk '{ print $3 }')" -gt 0 ] \
  || fail "the Bypass chip did not stay on after the click"

xdotool mousemove $((ex + 763)) $((ey + 585)) click 1
sleep 1
jalv_save_state enabled-again
value=$(saved_port_value enabled-again enabled)
awk -v v="$value" 'BEGIN { exit !(v > 0.5) }' || fail "a second click on Bypass did not enable the plug-in again (enabled port $value)"
echo "PASS: the Bypass chip's clicks are jalv's enabled port (0, then 1) and the chip stays on"
