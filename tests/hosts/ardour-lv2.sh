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

# Ardour's first-run wizard is done, JACK is its engine and it warns of no memory limit.
config=$HOME/.config/ardour7
mkdir -p "$config"
touch "$config/.a7"
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<instant>' '  <no-memory-warning/>' \
  '  <Main x="0" y="0" w="1300" h="800" current-tab="mixer"/>' '</instant>' >"$config/instant.xml"
cat >"$config/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config/>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="JACK" driver="" device="" input-device="" output-device="" sample-rate="48000" buffer-size="512" n-periods="2" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
XML

# The session: one track with the plug-in, its Ratio in Touch mode.
cat >"$work/make.lua" <<LUA
AudioEngine:set_backend ("JACK", "", "")
assert (AudioEngine:start (false) == 0, "Ardour's engine did not start on JACK")
local s = create_session ("$session", "session", 48000)
assert (s, "Ardour could not create a session")
local track = s:new_audio_track (2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local plugin = ARDOUR.LuaAPI.new_plugin (s, "$uri", ARDOUR.PluginType.LV2, "")
assert (not plugin:isnil (), "Ardour did not find the LV2")
track:add_processor_by_index (plugin, 0, nil, true)
local ratio = plugin:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, 12), false)
ratio:set_automation_state (ARDOUR.AutoState.Touch)
s:save_state ("", false, false, false, false, false)
close_session ()
print ("session made")
LUA
# ardour7-lua itself now and then crashes while it connects to JACK ("Cannot callback the server
# in notification thread"): making the session is tried again, from nothing.
for _ in 1 2 3; do
  rm -rf "$session"
  timeout 120 ardour7-lua "$work/make.lua" >"$work/make.log" 2>&1 || true
  grep -q "session made" "$work/make.log" && break
done
grep -q "session made" "$work/make.log" || fail "ardour7-lua did not make the session: $(grep -i -m3 'error\|assert' "$work/make.log")"

launch "$work/ardour.log" ardour -n -a "$session/session.ardour"
main=$(find_window 90 "Ardour did not open the session" "^session - Ardour$")
xdotool windowmove --sync "$main" 0 0 || true
sleep 2
read -r mx my < <(window_origin "$main")

# The mixer (Alt+M), then a double-click on the plug-in in the track's strip opens its editor. On
# a busy machine the mixer may not be drawn yet when the double-click comes: it is tried again.
xdotool key alt+m
plugin=""
for _ in 1 2 3 4 5 6; do
  sleep 1.5
  xdotool mousemove $((mx + 339)) $((my + 215)) click --repeat 2 --delay 80 1
  plugin=$(search_window 5 "^T: Corvel Compressor") && break
done
[ -n "$plugin" ] || fail "Ardour did not open the plug-in's editor"
xdotool windowmove --sync "$plugin" 800 100 || true
editor=$(find_plugin_window 10 "the editor's own window did not appear in Ardour's" "$plugin" 820x600)
read -r ex ey < <(window_origin "$editor")

# Ctrl+S saves the session (its file's time moves on). Ardour's toolkit learns of its focus from
# the server after the fact, later on a busy machine: a Ctrl+S it did not take yet is pressed again
# (keys that went to the editor would fail them all).
save_session() {
  sleep 0.3
  local before attempt
  before=$(stat -c %Y "$session/session.ardour")
  sleep 1.1
  for attempt in 1 2 3; do
    xdotool key ctrl+s
    local end=$((SECONDS + 4))
    until [ "$(stat -c %Y "$session/session.ardour")" -gt "$before" ]; do
      [ $SECONDS -lt $end ] || break
      sleep 0.2
    done
    [ "$(stat -c %Y "$session/session.ardour")" -gt "$before" ] && return 0
  done
  fail "$1"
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
