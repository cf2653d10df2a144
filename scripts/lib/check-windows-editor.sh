#!/usr/bin/env bash
# usage: check-windows-editor.sh WINDOWS_BUILD LINUX_BUILD
# Opens the Windows VST3's editor through the Windows host tool under Wine, on a virtual display
# with a window manager, as a user would see it, at 100 % and (DPI-aware, Windows at 200 %) at
# 200 %: the text boxes and the plates must stand where the Linux picture has them, audio must move
# the meter and the history, and a knob dragged with real input must move in the picture. Prints
# the editor's CPU under Wine while playing. Fails with a message where Wine or the display cannot
# run; it never skips.
set -euo pipefail
win_build=$(realpath "$1") linux_build=$(realpath "$2")

fail() { echo "windows editor check: $*" >&2; exit 1; }

for tool in Xvfb openbox xdotool wine wineserver; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup installs it); the Windows editor was not checked"
done

host_exe=$win_build/bin/corvel-host.exe
win_vst3="$win_build/CorvelCompressor_artefacts/Release/VST3/Corvel Compressor.vst3"
linux_host=$linux_build/bin/corvel-host
snapshot=$linux_build/bin/corvel-snapshot
for f in "$host_exe" "$win_vst3/Contents/x86_64-win/Corvel Compressor.vst3" "$linux_host" "$snapshot"; do
  [ -e "$f" ] || fail "missing $f"
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "${KEEP_WORK:-}" ]; then echo "windows editor check: pictures kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
export HOME=$work/home # Wine's Documents and the Linux tools' settings: nothing of the user's
mkdir -p "$HOME"

# A display of its own (the server picks a free number) and a window manager: without one, Wine's
# windows take no clicks the way a desktop gives them.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1400x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "the virtual display (Xvfb) did not start (see below)$(echo; cat "$work/xvfb.log")"
DISPLAY=:$(head -1 "$work/display")
export DISPLAY
openbox > "$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1
kill -0 "${pids[1]}" 2>/dev/null || fail "the window manager (openbox) did not start: $(cat "$work/openbox.log")"

# The editor's own Wine prefix: its display scale changes between the runs.
export WINEPREFIX=$win_build/wine-editor-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
status=0
wine "$host_exe" >/dev/null 2>"$work/wine-start.log" || status=$?
[ $status -eq 2 ] || fail "Wine cannot run the Windows host tool on the display (status $status): $(tail -5 "$work/wine-start.log")"
winpath() { winepath -w "$1" 2>/dev/null; }

# Text boxes and areas in the editor's base coordinates (820 x 600): x y w h [brightness level].
text_boxes=(
  "wordmark:60 2 84 46"
  "category:146 8 96 17"
  "maker:146 29 100 11:100"
  "help line:8 572 400 24:100"
  "THRESH label:180 424 62 16"
  "ratio value:240 512 60 22"
)
declare -A plate_areas=(
  [plates]="120 420 495 115" # the control plate: knobs, switches, values
  [strip]="744 320 62 225"   # the output strip's knobs under the meter
)
meter_area="746 90 66 200"    # peak readout and bars
history_area="60 62 640 330"
knob=(211 476)                # the Threshold knob's centre
preset_field=(396 25)
browser_area="230 60 360 200" # under the preset field, where its browser drops down

scaled() { local s=$1; shift; awk -v s="$s" '{ for (i = 1; i <= NF; ++i) printf "%d%s", int($i * s + 0.5), (i < NF ? " " : "\n") }' <<< "$*"; }
# The areas are passed as one word "x y w h" and split into the tool's four arguments.
# shellcheck disable=SC2086
box() { "$linux_host" picture-box "$1" $2 ${3:+--level "$3"} | sed 's/^box: //'; }
# shellcheck disable=SC2086
differing() { "$linux_host" picture-diff "$1" "$2" $3 | sed -n 's/^differing pixels: \([0-9]*\) of \([0-9]*\)$/\1 \2/p'; }

# usage: run_editor LABEL DPI SCALE -> pictures in $work/LABEL-*.png, the tool's output in $work/LABEL.log
run_editor() {
  local label=$1 dpi=$2 scale=$3 extra=()
  [ "$dpi" -ne 96 ] && extra=(--dpi-aware)
  for key in 'HKCU\Control Panel\Desktop' 'HKEY_CURRENT_CONFIG\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || fail "cannot set Wine's display scale ($key)"
  done
  wineserver -w

  xdotool mousemove 1910 1390 # the pointer away from the editor: the help line shows its default
  rm -f "$work/stop" "$work/ready"
  wine "$host_exe" live "$(winpath "$win_vst3")" --signal demo "${extra[@]}" --timeout 120 \
    --stop-file "$(winpath "$work/stop")" --ready-file "$(winpath "$work/ready")" \
    --picture "$(winpath "$work/$label-own.png")" > "$work/$label.log" 2>&1 &
  local pid=$!
  for _ in $(seq 600); do [ -s "$work/ready" ] && break; sleep 0.1; done
  [ -s "$work/ready" ] || fail "the editor did not open under Wine at $label: $(tail -5 "$work/$label.log")"
  local display_scale
  display_scale=$(sed -n 's/^display scale: //p' "$work/$label.log" | tr -d '\r')
  awk -v a="$display_scale" -v b="$scale" 'BEGIN { exit !(a == b) }' ||
    fail "the host window's display scale is $display_scale at $label, not $scale"
  read -r x y w h < <(tr -d '\r' < "$work/ready" | sed 's/^window: //')
  read -r x y w h < <(scaled "$scale" "$x $y $w $h")
  [ "$w $h" = "$(scaled "$scale" "820 600")" ] || fail "the editor is $w x $h at $label, not $(scaled "$scale" "820 x 600")"
  shot() { "$linux_host" screen "$work/$label-$1.png" "$x" "$y" "$w" "$h" || fail "cannot take the display's picture"; }

  sleep 3 # the first frames and the history's backlog
  shot rest
  sleep 0.5
  shot playing
  local kx ky
  read -r kx ky < <(scaled "$scale" "${knob[*]}")
  xdotool mousemove $((x + kx)) $((y + ky)) mousedown 1
  for _ in $(seq 8); do xdotool mousemove_relative -- 0 -8; sleep 0.03; done
  xdotool mouseup 1
  sleep 0.5
  shot dragged # the pointer still on the knob: the help line shows its help
  read -r kx ky < <(scaled "$scale" "${preset_field[*]}")
  xdotool mousemove $((x + kx)) $((y + ky)) click 1
  sleep 0.7
  shot browser
  xdotool key Escape
  xdotool mousemove 1910 1390

  touch "$work/stop"
  wait "$pid" || fail "the Windows host tool failed at $label: $(tail -5 "$work/$label.log")"
  grep -q '^picture: ' "$work/$label.log" || fail "the host tool took no picture of its window at $label"
}

# usage: compare LABEL SCALE LINUX_PICTURE
compare() {
  local label=$1 scale=$2 linux=$3 win=$work/$1-rest.png
  echo "$label: text boxes (x y w h), Windows | Linux"
  for entry in "${text_boxes[@]}"; do
    IFS=: read -r name area level <<< "$entry"
    local a b
    a=$(box "$win" "$(scaled "$scale" "$area")" "$level")
    b=$(box "$linux" "$(scaled "$scale" "$area")" "$level")
    printf '  %-14s %-18s | %s\n' "$name" "$a" "$b"
    awk -v a="$a" -v b="$b" 'BEGIN { n = split(a, p, " "); split(b, q, " "); if (n != 4) exit 1;
      for (i = 1; i <= 4; ++i) if (p[i] - q[i] > 1 || q[i] - p[i] > 1) exit 1 }' ||
      fail "$label: the $name's box differs from Linux by more than 1 px ($a against $b)"
  done

  local area_name d total
  for area_name in plates strip; do
    read -r d total < <(differing "$win" "$linux" "$(scaled "$scale" "${plate_areas[$area_name]}")")
    echo "  $area_name against Linux: $d of $total pixels differ"
    # Glyph edges at 100 % land a row apart here and there (about 2 % of the plate); a plate out of
    # place or an old frame left in the picture differs nearly everywhere.
    [ $((d * 20)) -le "$total" ] || fail "$label: the $area_name differ from Linux in more than 5 % of their pixels"
  done

  read -r d total < <(differing "$win" "$work/$1-playing.png" "$(scaled "$scale" "$meter_area")")
  echo "  meter, 0.5 s apart: $d pixels differ"
  [ "$d" -gt 0 ] || fail "$label: the meter did not move while audio played"
  read -r d total < <(differing "$win" "$work/$1-playing.png" "$(scaled "$scale" "$history_area")")
  echo "  history, 0.5 s apart: $d pixels differ"
  [ "$d" -gt 0 ] || fail "$label: the history did not move while audio played"
  read -r d total < <(differing "$work/$1-playing.png" "$work/$1-dragged.png" "$(scaled "$scale" "185 450 55 82")")
  echo "  Threshold knob and value after the drag: $d pixels differ"
  [ "$d" -gt 0 ] || fail "$label: the Threshold knob did not follow the drag in the picture"
  read -r d total < <(differing "$work/$1-playing.png" "$work/$1-dragged.png" "$(scaled "$scale" "8 572 400 24")")
  echo "  help line with the pointer on the knob: $d pixels differ"
  [ "$d" -gt 0 ] || fail "$label: the help line did not show the knob's help"
  read -r d total < <(differing "$work/$1-dragged.png" "$work/$1-browser.png" "$(scaled "$scale" "$browser_area")")
  echo "  preset browser after a click on the preset field: $d pixels differ"
  [ $((d * 4)) -ge "$total" ] || fail "$label: the preset browser did not appear on a click"
  grep -q '^param: Threshold = -18.0 dB' "$work/$label.log" && fail "$label: the drag did not change Threshold"
  echo "  $(grep '^param: Threshold' "$work/$label.log" | tr -d '\r')"
}

"$snapshot" "$work/linux-100.png" > /dev/null
"$snapshot" "$work/linux-200.png" --scale 2 > /dev/null

run_editor 100 96 1.00
compare 100 1 "$work/linux-100.png"
run_editor 200 192 2.00
compare 200 2 "$work/linux-200.png"

# What the open editor costs under Wine while the demo plays (a report, not a gate).
for key in 'HKCU\Control Panel\Desktop' 'HKEY_CURRENT_CONFIG\Software\Fonts'; do
  wine reg add "$key" /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
done
wineserver -w
echo "cpu at 100 %, demo playing: $(wine "$host_exe" live "$(winpath "$win_vst3")" --signal demo --measure 10 2>/dev/null | tr -d '\r' | sed -n 's/^cpu over //p')"
echo "windows editor check: passed"
