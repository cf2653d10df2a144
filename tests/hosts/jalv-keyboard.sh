#!/usr/bin/env bash
# In jalv.gtk3, a click in the editor leaves the keyboard with the host (its Ctrl+S opens the
# save dialog), a double-click on a knob takes it for typing a value, and Return gives it back.
# usage: jalv-keyboard.sh LV2_FOLDER (the folder that holds the built bundle)
source "$(dirname "$0")/hostlib.sh"

[ -d "${1:-}" ] || fail "usage: $0 LV2_FOLDER"
open_jalv_editor "$1"

# The host's toolkit learns of its focus from the server after the fact, later on a busy machine:
# a Ctrl+S it did not take yet is pressed again (keys that went to the editor would fail them all).
save_dialog_opens() {
  local attempt
  for attempt in 1 2 3; do
    sleep 0.3
    xdotool key ctrl+s
    search_window 3 "^Save State$" >/dev/null && break
    [ "$attempt" -lt 3 ] || fail "$1"
  done
  xdotool key Escape
  wait_for 5 "jalv's save dialog did not close" sh -c '! xdotool search --onlyvisible --name "^Save State$"'
}

# A click on the history screen, then on a knob.
for spot in "400 150" "211 475"; do
  read -r x y <<<"$spot"
  xdotool mousemove $((ex + x)) $((ey + y)) click 1
  sleep 0.5
  same_window "$(focus_window)" "$editor" && fail "a click at $x,$y in the editor took X input focus from jalv"
  save_dialog_opens "jalv did not see Ctrl+S after a click at $x,$y in the editor"
done

# Typing a value takes the keyboard, and Return gives it back.
xdotool mousemove $((ex + 211)) $((ey + 475)) click --repeat 2 --delay 80 1
wait_for 5 "a double-click on the Threshold knob did not give its text field the keyboard" \
  sh -c "[ \$((\$(xdotool getwindowfocus -f))) -eq \$(($editor)) ]"
xdotool type -- "-24"
xdotool key Return
wait_for 5 "the keyboard did not go back to jalv after typing a value" \
  sh -c "[ \$((\$(xdotool getwindowfocus -f))) -ne \$(($editor)) ]"
save_dialog_opens "jalv did not see Ctrl+S after typing a value in the editor"
echo "PASS: jalv keeps its keys after clicks in the editor; typing takes and gives back the keyboard"
