#!/usr/bin/env bash
# usage: check-windows.sh WINDOWS_BUILD LINUX_BUILD
# Runs the Windows host tool under Wine on the Windows VST3 and compares with the Linux host on
# the Linux VST3: `info` line by line, and a render of the demo signal per style within -100 dB.
# Fails with a message when Wine cannot run; it never skips.
set -euo pipefail
win_build=$(realpath "$1") linux_build=$(realpath "$2")
limit_db=-100

fail() { echo "windows check: $*" >&2; exit 1; }

command -v wine >/dev/null && [ -x /usr/lib/wine/wine64 ] || fail "Wine (Debian wine and wine64) is not installed (scripts/setup installs them); the Windows build was not checked"
export WINEPREFIX=$win_build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
host_exe=$win_build/bin/corvel-host.exe
linux_host=$linux_build/bin/corvel-host
win_vst3="$win_build/CorvelCompressor_artefacts/Release/VST3/Corvel Compressor.vst3"
linux_vst3="$linux_build/CorvelCompressor_artefacts/Release/VST3/Corvel Compressor.vst3"
for f in "$host_exe" "$win_vst3/Contents/x86_64-win/Corvel Compressor.vst3" "$linux_host" "$linux_vst3"; do
  [ -e "$f" ] || fail "missing $f"
done

# The first start creates the Wine prefix (slow, once per build folder).
# Without arguments the tool prints its usage and ends with status 2.
status=0
wine "$host_exe" >/dev/null 2>"$win_build/wine-start.log" || status=$?
[ $status -eq 2 ] ||
  fail "Wine cannot run the Windows host tool here (status $status, see $win_build/wine-start.log); the Windows build was not checked"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home # the Linux host's presets folder: nothing of the user's takes part
mkdir -p "$HOME"
winpath() { winepath -w "$1" 2>/dev/null; }

"$linux_host" info "$linux_vst3" > "$work/linux-info.txt"
wine "$host_exe" info "$(winpath "$win_vst3")" 2>/dev/null | tr -d '\r' > "$work/windows-info.txt" ||
  fail "the Windows host tool could not load the Windows VST3 under Wine"
diff -u "$work/linux-info.txt" "$work/windows-info.txt" || fail "info differs between Linux and Windows"
echo "info: $(wc -l < "$work/windows-info.txt") lines, identical"

"$linux_host" demo-signal "$work/demo.wav" --seconds 3 >/dev/null
settings=(--set "Threshold=-24 dB" --set "Ratio=4:1" --set "Color=30%" --set "Lookahead=2 ms")
for style in Clean Punch Glue Opto Vintage; do
  rm -f "$work/linux.wav" "$work/windows.wav"
  "$linux_host" render "$linux_vst3" "$work/demo.wav" "$work/linux.wav" --set "Style=$style" "${settings[@]}" >/dev/null
  flock /tmp/corvel-build.lock wine "$host_exe" render "$(winpath "$win_vst3")" "$(winpath "$work/demo.wav")" \
    "$(winpath "$work/windows.wav")" --set "Style=$style" "${settings[@]}" >/dev/null 2>&1 ||
    fail "the Windows render of $style failed under Wine"
  peak=$("$linux_host" difference "$work/linux.wav" "$work/windows.wav" | sed -n 's/^difference: peak \([-0-9.]*\) dBFS.*/\1/p')
  [ -n "$peak" ] || fail "no difference figure for $style"
  echo "render $style: difference peak $peak dBFS"
  awk -v p="$peak" -v l="$limit_db" 'BEGIN { exit !(p <= l) }' || fail "$style differs by more than $limit_db dB"
done
echo "windows check: passed"
