# Shared by the real-host tests: a display of their own with a window manager, JACK's dummy
# driver under a server name of their own, and a temporary home. Anything that cannot start fails
# the test with the reason; nothing is skipped.

set -euo pipefail

# The log of the host under test, shown with a failure.
host_log=""

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$host_log" ] && [ -s "$host_log" ]; then
    echo "--- the host's output (last lines):" >&2
    tail -20 "$host_log" >&2
  fi
  exit 1
}

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (scripts/setup installs it)"
  done
}

started=()
# A host with a modal dialog open may not end on SIGTERM (jalv.gtk3 does not): after 5 s it is killed.
stop() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

cleanup() {
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    stop "${started[i]}"
  done
  rm -rf "$work"
}

# usage: start_session: sets DISPLAY, JACK_DEFAULT_SERVER, HOME and work
start_session() {
  need Xvfb openbox jackd jack_wait xdotool xwininfo xprop
  work=$(mktemp -d)
  trap cleanup EXIT
  export HOME=$work/home
  mkdir -p "$HOME"

  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  started+=($!)
  local number=""
  read -r -t 20 number <&"$displayfd" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$number

  openbox >"$work/openbox.log" 2>&1 &
  started+=($!)
  wait_for 10 "openbox did not start: $(cat "$work/openbox.log")" \
    sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

  # Named after the display, which no other live session has: JACK keeps a server that did not end
  # cleanly in its registry of eight until a server of the same name starts, so names used once
  # each filled it ("Too many servers already active") and no JACK server could start at all.
  export JACK_DEFAULT_SERVER=corvel-test-$number
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jack.log" 2>&1 &
  started+=($!)
  wait_for 10 "jackd (dummy driver) did not start: $(cat "$work/jack.log")" \
    jack_wait -s "$JACK_DEFAULT_SERVER" -c
}

# usage: wait_for SECONDS MESSAGE COMMAND...: runs COMMAND every 0.2 s until it succeeds
wait_for() {
  local seconds=$1 message=$2
  shift 2
  local end=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || fail "$message"
    sleep 0.2
  done
}

# usage: launch LOG COMMAND...: starts a host program in the background
launch() {
  host_log=$1
  shift
  "$@" >"$host_log" 2>&1 &
  started+=($!)
}

# The X window that holds the keyboard (not its top-level client).
focus_window() {
  xdotool getwindowfocus -f
}

# usage: plugin_window TOPLEVEL WIDTHxHEIGHT: the innermost window of that size under TOPLEVEL
plugin_window() {
  xwininfo -tree -id "$1" | awk -v size="$2" '$0 ~ " " size "\\+" { id = $1 } END { print id }'
}

# usage: search_window SECONDS NAME: prints the first visible window of that name once there is
# one, or nothing after SECONDS. A search that meets a window closing meanwhile fails (BadWindow)
# and is tried again.
search_window() {
  local end=$((SECONDS + $1)) id=""
  until id=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -1) && [ -n "$id" ]; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
  echo "$id"
}

# usage: find_window SECONDS MESSAGE NAME: search_window, failing with MESSAGE
find_window() {
  search_window "$1" "$3" || fail "$2"
}

# usage: find_plugin_window SECONDS MESSAGE TOPLEVEL WIDTHxHEIGHT: plugin_window, once it is there
find_plugin_window() {
  local end=$((SECONDS + $1)) id=""
  until id=$(plugin_window "$3" "$4" 2>/dev/null) && [ -n "$id" ]; do
    [ $SECONDS -lt $end ] || fail "$2"
    sleep 0.2
  done
  echo "$id"
}

# usage: window_origin WINDOW: prints "X Y", its top-left corner on the screen
window_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'
}

same_window() {
  [ "$(($1))" -eq "$(($2))" ]
}

# usage: open_jalv_editor LV2_FOLDER: starts the session and jalv.gtk3 with the built plug-in (its
# bundle in LV2_FOLDER) at 100,100; sets top (jalv's window), editor (the plug-in's own window)
# and ex, ey (the editor's top-left corner on the screen)
open_jalv_editor() {
  need jalv.gtk3
  start_session
  LV2_PATH=$(realpath "$1") # lilv takes absolute paths only
  export LV2_PATH
  launch "$work/jalv.log" jalv.gtk3 https://halvane-engineering.invalid/plugins/corvel-compressor
  top=$(find_window 30 "jalv.gtk3 did not open the editor" "^Corvel Compressor$")
  xdotool windowmove --sync "$top" 100 100 || true
  editor=$(find_plugin_window 10 "the editor's own window did not appear in jalv's" "$top" 820x600)
  read -r ex ey < <(window_origin "$editor")
}

# usage: jalv_save_state FOLDER: jalv saves the values its ports hold into $work/FOLDER
jalv_save_state() {
  sleep 0.3
  xdotool key ctrl+s
  wait_for 5 "jalv's save dialog did not open" xdotool search --onlyvisible --name "^Save State$"
  sleep 0.5
  xdotool key ctrl+l # the location field, which takes a whole path
  sleep 0.3
  xdotool type "$work/$1"
  sleep 0.3
  xdotool key Return
  wait_for 10 "jalv did not save its state into $1" test -s "$work/$1/state.ttl"
}

# usage: saved_port_value FOLDER SYMBOL: the value after the port's symbol in that saved state
saved_port_value() {
  awk -v symbol="\"$2\"" '$1 == "lv2:symbol" && $2 == symbol { found = 1; next } found && $1 == "pset:value" { print $2; exit }' "$work/$1/state.ttl"
}

# usage: ardour_home: Ardour's settings in the temporary home: its first-run wizard done, JACK as
# its engine, no memory-limit warning, the mixer shown
ardour_home() {
  local config=$HOME/.config/ardour7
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
}

# usage: ardour_make_session SESSION LUA: ardour7-lua runs LUA (a script that makes SESSION and
# prints "session made"). ardour7-lua itself now and then crashes while it connects to JACK
# ("Cannot callback the server in notification thread"): it is tried again, from nothing.
ardour_make_session() {
  local attempt
  for attempt in 1 2 3; do
    rm -rf "$1"
    timeout 120 ardour7-lua "$2" >"$work/make.log" 2>&1 || true
    grep -q "session made" "$work/make.log" && return 0
  done
  fail "ardour7-lua did not make the session: $(grep -i -m3 'error\|assert' "$work/make.log")"
}

# usage: ardour_lua_session SESSION URI [LUA]: the Lua that makes SESSION with one track "T" that
# holds the LV2 plug-in URI (as `plugin`; none where URI is empty), then runs LUA, saves and closes
ardour_lua_session() {
  local add=""
  [ -n "$2" ] && add="local plugin = ARDOUR.LuaAPI.new_plugin (s, \"$2\", ARDOUR.PluginType.LV2, \"\")
assert (not plugin:isnil (), \"Ardour did not find the LV2\")
track:add_processor_by_index (plugin, 0, nil, true)"
  cat <<LUA
AudioEngine:set_backend ("JACK", "", "")
assert (AudioEngine:start (false) == 0, "Ardour's engine did not start on JACK")
local s = create_session ("$1", "session", 48000)
assert (s, "Ardour could not create a session")
local track = s:new_audio_track (2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
$add
${3:-}
s:save_state ("", false, false, false, false, false)
close_session ()
print ("session made")
LUA
}

# usage: ardour_use_vst3 SESSION_FILE BUNDLE: the session's Corvel LV2 becomes the VST3 in BUNDLE.
# Ardour's headless Lua host does not index VST3s, so the session names the VST3 by the id that
# Ardour's own scanner gives it (and writes into its index, which the GUI reads when it is told to
# look for plug-ins at start).
ardour_use_vst3() {
  local scanner=/usr/lib/ardour7/ardour-vst3-scanner uid bundle
  [ -x "$scanner" ] || fail "Ardour's VST3 scanner ($scanner) is not installed"
  bundle=$(realpath "$2")
  mkdir -p "$HOME/.vst3"
  cp -r "$bundle" "$HOME/.vst3/"
  LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$HOME/.vst3/$(basename "$bundle")" >"$work/scan.log" 2>&1 \
    || fail "Ardour's scanner did not index the VST3: $(tail -3 "$work/scan.log")"
  uid=$(grep -ho 'VST3Info uid="[0-9A-F]*"' "$HOME"/.cache/ardour7/vst/*.v3i | grep -o '[0-9A-F]\{32\}' | head -1)
  [ -n "$uid" ] || fail "Ardour's scanner wrote no id for the VST3: $(tail -3 "$work/scan.log")"
  # Only the processor's channels stay: Ardour would apply the LV2's controls to the VST3's
  # parameters by their numbers.
  awk -v uid="$uid" '
    /<Processor .*name="Corvel Compressor".*type="lv2"/ {
      sub(/type="lv2" unique-id="[^"]*"/, "type=\"vst3\" unique-id=\"" uid "\"")
      print
      for (io = 0; io < 2; io++) {
        tag = io ? "ConfiguredOutput" : "ConfiguredInput"
        print "        <" tag ">"; print "          <Channels type=\"audio\" count=\"2\"/>"; print "        </" tag ">"
      }
      skip = 1; next
    }
    skip && /^      <\/Processor>/ { skip = 0 }
    !skip { print }' "$1" >"$1.vst3" && mv "$1.vst3" "$1"
  grep -q "type=\"vst3\" unique-id=\"$uid\"" "$1" || fail "the session could not be made to name the VST3"
  sed -i 's|<Config/>|<Config><Option name="discover-plugins-on-start" value="1"/></Config>|' "$HOME/.config/ardour7/config"
}

# usage: ardour_open_editor SESSION_FILE X Y WIDTHxHEIGHT: ardour_launch, then ardour_open_plugin
ardour_open_editor() {
  ardour_launch "$1"
  ardour_open_plugin "$2" "$3" "$4"
}

# usage: ardour_session_with_editor LV2_FOLDER [VST3_BUNDLE]: a session of our own ($session) with
# one track and Corvel on it (the LV2, or the VST3 when a bundle is given), opened in Ardour's GUI
# with the editor at 100 %.
ardour_session_with_editor() {
  need ardour ardour7-lua
  start_session
  export LV2_PATH=$(realpath "$1") # lilv takes absolute paths only
  session=$work/session
  ardour_home
  ardour_lua_session "$session" https://halvane-engineering.invalid/plugins/corvel-compressor >"$work/make.lua"
  ardour_make_session "$session" "$work/make.lua"
  [ -z "${2:-}" ] || ardour_use_vst3 "$session/session.ardour" "$2"
  ardour_open_editor "$session/session.ardour" 100 100 820x600
}

# usage: ardour_launch SESSION_FILE: Ardour opens the session and shows its mixer (Alt+M). Sets
# main (Ardour's window) and ardour_pid.
# Ardour's GUI now and then stops early in its start (its log ends at "Set cursor set to default"):
# it is started once more.
ardour_launch() {
  local attempt
  for attempt in 1 2; do
    launch "$work/ardour.log" ardour -n -a "$1"
    ardour_pid=${started[-1]}
    main=$(search_window 60 "^session - Ardour$") && break
    stop "$ardour_pid"
    [ "$attempt" -lt 2 ] || fail "Ardour did not open the session"
  done
  xdotool windowmove --sync "$main" 0 0 || true
  sleep 2
  xdotool key alt+m
}

# usage: ardour_open_plugin X Y WIDTHxHEIGHT: a double-click on the plug-in in the track's strip
# opens the plug-in's window, moved to X,Y, holding the editor at that size. On a busy machine the
# mixer may not be drawn yet when the double-click comes: it is tried again. Sets plugin (the
# plug-in's window) and editor (the editor's own window).
ardour_open_plugin() {
  local mx my
  read -r mx my < <(window_origin "$main")
  plugin=""
  for _ in 1 2 3 4 5 6; do
    sleep 1.5
    xdotool mousemove $((mx + 339)) $((my + 215)) click --repeat 2 --delay 80 1
    plugin=$(search_window 5 "^T: Corvel Compressor") && break
  done
  [ -n "$plugin" ] || fail "Ardour did not open the plug-in's editor"
  xdotool windowmove --sync "$plugin" "$1" "$2" || true
  sleep 1
  editor=$(find_plugin_window 10 "the editor's own window (${3}) did not appear in Ardour's" "$plugin" "$3")
}

# usage: window_size WINDOW: prints "WxH"
window_size() {
  xwininfo -id "$1" | awk '/^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print w "x" h }'
}

# usage: ardour_save SESSION_FILE MESSAGE: Ctrl+S saves the session (its file's time moves on).
# Ardour's toolkit learns of its focus from the server after the fact, later on a busy machine: a
# Ctrl+S it did not take yet is pressed again (keys that went to the editor would fail them all).
ardour_save() {
  sleep 0.3
  local before attempt end
  before=$(stat -c %Y "$1")
  sleep 1.1
  for attempt in 1 2 3; do
    xdotool key ctrl+s
    end=$((SECONDS + 4))
    until [ "$(stat -c %Y "$1")" -gt "$before" ]; do
      [ $SECONDS -lt $end ] || break
      sleep 0.2
    done
    [ "$(stat -c %Y "$1")" -gt "$before" ] && return 0
  done
  fail "$2"
}

# usage: choose_interface_size EDITOR INDEX: the editor (its window) picks the INDEXth item (0 =
# 75 %, 1 = 100 %, ... 5 = 200 %) of its settings menu's Interface size submenu
choose_interface_size() {
  choose_setting "$1" 0 "$2"
}

# usage: choose_setting EDITOR ROW INDEX: the editor picks the INDEXth item of the submenu in ROW
# of its settings menu (0 = Interface size, 1 = Colour: 0 = Purple, 1 = Black). The content is
# scaled to the window's width (and centred in its height), the menus at its scale; they open
# right of and below its settings button where the screen has room.
choose_setting() {
  local ex ey w h s top row y
  read -r ex ey < <(window_origin "$1")
  read -r w h < <(window_size "$1" | tr x ' ')
  s=$(awk -v w="$w" 'BEGIN { print w / 820 }')
  top=$(awk -v h="$h" -v s="$s" 'BEGIN { printf "%d", (h - 600 * s) / 2 + 0.5 }')
  at() { awk -v a="$1" -v s="$s" 'BEGIN { printf "%d", a * s + 0.5 }'; }
  row=$((108 + 30 * $2))
  xdotool mousemove $((ex + $(at 792))) $((ey + top + $(at 24))) click 1
  sleep 1
  xdotool mousemove $((ex + $(at 839))) $((ey + top + $(at $row)))
  sleep 0.3
  xdotool click 1
  sleep 1
  # Along the submenu's first item, then down to the item: a pointer that leaves the submenu
  # closes it.
  y=$(at $((row + 30 * $3)))
  xdotool mousemove $((ex + $(at 1030))) $((ey + top + $(at $row)))
  sleep 0.2
  xdotool mousemove $((ex + $(at 1030))) $((ey + top + y))
  sleep 0.3
  xdotool click 1
}

# usage: drag_editor_corner EDITOR DX DY STEPS: drags the editor's own corner by STEPS moves of
# DX, DY
drag_editor_corner() {
  local ex ey w h
  read -r ex ey < <(window_origin "$1")
  read -r w h < <(window_size "$1" | tr x ' ')
  xdotool mousemove $((ex + w - 3)) $((ey + h - 3)) mousedown 1
  for _ in $(seq "$4"); do
    xdotool mousemove_relative -- "$2" "$3"
    sleep 0.05
  done
  xdotool mouseup 1
}

# usage: expect_size WINDOW WIDTHxHEIGHT MESSAGE: waits up to 5 s for the window to have that size,
# and for the editor in it to settle there (it takes input again a moment after its last resize)
expect_size() {
  local end=$((SECONDS + 5))
  until [ "$(window_size "$1")" = "$2" ]; do
    [ $SECONDS -lt $end ] || fail "$3 (it is $(window_size "$1"), not $2)"
    sleep 0.2
  done
  sleep 1.5
  [ "$(window_size "$1")" = "$2" ] || fail "$3 (it went on to $(window_size "$1") from $2)"
}
