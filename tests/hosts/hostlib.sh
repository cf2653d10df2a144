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

  export JACK_DEFAULT_SERVER=corvel-test-$$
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
