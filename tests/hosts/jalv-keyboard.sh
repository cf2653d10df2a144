#!/usr/bin/env bash
# In jalv.gtk3, a click in the editor leaves the keyboard with the host (its Ctrl+S opens the
# save dialog), a double-click on a knob takes it for typing a value, and Return gives it back.
# usage: jalv-keyboard.sh LV2_FOLDER (the folder that holds the built bundle)
source "$(dirname "$0")/hostlib.sh"

[ -d "${1:-}" ] || fail "usage: $0 LV2_FOLDER"
need jalv.gtk3
start_session
export LV2_PATH=$(realpath "$1") # lilv takes absolute paths only
uri=https://halvane-engineering.invalid/plugins/corvel-compressor

launch "$work/jalv.log" jalv.gtk3 "$uri"
top=$(find_window 30 "jalv.gtk3 did not open the editor" "^Corvel Compressor$")
xdotool windowmove --sync "$top" 100 100 || true
editor=$(find_plugin_window 10 "the editor's own window did not appear in jalv's" "$top" 820x600)
read -r ex ey < <(window_origin "$editor")

save_dialog_opens() {
  sleep 0.3 # the host's toolkit learns of its focus from the server, after the fact
  xdotool key ctrl+s
  wait_for 5 "$1" xdotool search --onlyvisible --name "^Save State$"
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
