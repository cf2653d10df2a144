#!/usr/bin/env bash
# In Ardour (its GUI, on JACK's dummy driver) with the built VST3, what the editor changed comes
# back when the session is saved and opened again: typed Threshold and Ratio values, the Black
# finish and the 125 % size (the editor reopens at 1025 x 750, its plate looks as it did).
# usage: ardour-vst3-reopen.sh LV2_FOLDER VST3_BUNDLE HOST_TOOL
source "$(dirname "$0")/hostlib.sh"

[ -d "${1:-}" ] && [ -d "${2:-}" ] && [ -x "${3:-}" ] || fail "usage: $0 LV2_FOLDER VST3_BUNDLE HOST_TOOL"
ardour_session_with_editor "$1" "$2"
sleep 1

host_tool=$3

# The control plate at 125 %: its knobs, their readouts and the finish, with the pointer away
# (a knob under it lights up).
plate() {
  local ex ey
  xdotool mousemove 1900 1060
  sleep 1.5
  read -r ex ey < <(window_origin "$editor")
  "$host_tool" screen "$work/$1" $((ex + 134)) $((ey + 514)) 648 165 >/dev/null || fail "the host tool could not take the editor's picture"
}
# usage: differing A B [X Y W H]: how many pixels of the two plate pictures differ
differing() {
  "$host_tool" picture-diff "$work/$1" "$work/$2" "${@:3}" | awk '/differing pixels/ { print $3 }'
}
# usage: type_value X Y TEXT: a double-click on the knob at X,Y (at 125 %) and a typed value
type_value() {
  local ex ey
  read -r ex ey < <(window_origin "$editor")
  xdotool mousemove $((ex + $1)) $((ey + $2)) click --repeat 2 --delay 80 1
  sleep 0.5
  xdotool type -- "$3"
  xdotool key Return
  sleep 0.8
}

choose_interface_size "$editor" 2
expect_size "$editor" 1025x750 "the menu's 125 % did not grow the editor"
plate default.png
type_value 264 594 -24
type_value 339 594 8
choose_setting "$editor" 1 1
sleep 1
# A click on the history screen ends the keyboard's stay on the last knob typed into (its ring).
read -r ex ey < <(window_origin "$editor")
xdotool mousemove $((ex + 500)) $((ey + 190)) click 1
plate before.png
[ "$(differing default.png before.png 0 40 648 80)" -gt 1000 ] || fail "the typed values and the Black finish did not change the editor's plate"
ardour_save "$session/session.ardour" "Ardour did not save the session on Ctrl+S"
stop "$ardour_pid"

ardour_open_editor "$session/session.ardour" 100 100 1025x750
sleep 2
plate after.png
# The knobs' band: their angles and the plate's finish. (The labels and readouts above and below
# it are the same texts, but anti-aliased a little differently in an editor grown to 125 % and in
# one opened there.)
changed=$(differing before.png after.png 0 40 648 80)
[ "${changed:-1}" -le 20 ] \
  || fail "the reopened editor's knobs differ from the saved ones in $changed pixels (values or finish did not come back)"
echo "PASS: Ardour reopens the VST3 at 125 % with its typed values and finish"
