#!/usr/bin/env bash
# In Ardour (its GUI, on JACK's dummy driver) with the built LV2: a click in the editor leaves
# Ardour its keys (Space rolls the transport, Ctrl+S saves), a value typed into the editor is
# Ardour's control value, and a knob dragged while rolling in Touch mode writes automation.
# usage: ardour-lv2.sh LV2_FOLDER (the folder that holds the built bundle)
source "$(dirname "$0")/hostlib.sh"

[ -d "${1:-}" ] || fail "usage: $0 LV2_FOLDER"
need ardour ardour7-lua
start_session
export LV2_PATH=$(realpath "$1") # lilv takes absolute paths only
uri=https://halvane-engineering.invalid/plugins/corvel-compressor
session=$work/session

ardour_home
# The session: one track with the plug-in, its Ratio in Touch mode.
ardour_lua_session "$session" "$uri" '
local ratio = plugin:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, 12), false)
ratio:set_automation_state (ARDOUR.AutoState.Touch)' >"$work/make.lua"
ardour_make_session "$session" "$work/make.lua"

ardour_open_editor "$session/session.ardour" 800 100 820x600
read -r ex ey < <(window_origin "$editor")

save_session() {
  ardour_save "$session/session.ardour" "$1"
}

# A click on the history screen, then Space rolls for a second and Space stops.
xdotool mousemove $((ex + 400)) $((ey + 150)) click 1
sleep 0.5
same_window "$(focus_window)" "$editor" && fail "a click in the editor took X input focus from Ardour"
xdotool key space
sleep 1.5
xdotool key space
save_session "Ardour did not save on Ctrl+S after a click in the editor"
playhead=$(grep -o ' playhead="[0-9]*"' "$session/instant.xml" | grep -o '[0-9]*' | head -1)
[ "${playhead:-0}" -gt 0 ] || fail "Space after a click in the editor did not roll Ardour's transport"

# A typed Threshold is Ardour's control value.
xdotool mousemove $((ex + 211)) $((ey + 475)) click --repeat 2 --delay 80 1
sleep 0.5
xdotool type -- "-24"
xdotool key Return
sleep 0.8
same_window "$(focus_window)" "$editor" && fail "the keyboard did not go back to Ardour after typing a value"
save_session "Ardour did not save on Ctrl+S after typing a value in the editor"
grep -q '<Controllable name="Threshold"[^>]* value="-24"' "$session/session.ardour" \
  || fail "the Threshold typed in the editor (-24) is not Ardour's: $(grep -o '<Controllable name="Threshold"[^>]*>' "$session/session.ardour")"

# A drag of the Ratio knob while rolling, in Touch mode, writes automation.
xdotool key space
sleep 0.5
xdotool mousemove $((ex + 271)) $((ey + 475)) mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove_relative -- 0 -8
  sleep 0.1
done
xdotool mouseup 1
sleep 0.5
xdotool key space
save_session "Ardour did not save on Ctrl+S after the drag"
events=$(sed -n '/automation-id="parameter-12"/,/<\/AutomationList>/p' "$session/session.ardour" | sed -n '/<events>/,/<\/events>/p' | grep -cE '[0-9] -?[0-9]' || true)
[ "${events:-0}" -gt 2 ] || fail "a knob dragged in Touch mode while rolling wrote no automation (events: ${events:-0})"
echo "PASS: Ardour keeps its keys after a click in the editor, takes the typed Threshold and records the drag ($events events)"
