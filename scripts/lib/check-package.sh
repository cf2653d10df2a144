#!/usr/bin/env bash
# usage: check-package.sh PACKAGE.deb HOST ARTEFACTS_DIR
# Unpacks the package into a temporary root (no change to the system) and checks what it
# installs: the files in their places, the shared libraries of the binaries all found, and the
# installed VST3 and LV2 load in the host tool with the identity and parameters of the bundles
# they were made from, and render.
set -euo pipefail
deb=$1 host=$(realpath "$2") artefacts=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"
export HOME=$work/home # nothing of the user's (presets, ~/.lv2) takes part
mkdir -p "$HOME"

fail() { echo "package check: $*" >&2; exit 1; }

vst3="$root/usr/lib/vst3/Corvel Compressor.vst3"
lv2="$root/usr/lib/lv2/Corvel Compressor.lv2"
for f in "$vst3/Contents/x86_64-linux/Corvel Compressor.so" "$lv2/manifest.ttl" "$lv2/dsp.ttl" \
         "$root/usr/bin/corvel-compressor" "$root/usr/share/applications/corvel-compressor.desktop" \
         "$root/usr/share/pixmaps/corvel-compressor.png" "$root/usr/share/doc/corvel-compressor/copyright"; do
  [ -f "$f" ] || fail "missing $f"
done

for b in "$root/usr/bin/corvel-compressor" "$vst3/Contents/x86_64-linux/"*.so "$lv2/"*.so; do
  if ldd "$b" | grep -q "not found"; then fail "unresolved libraries in $b: $(ldd "$b" | grep 'not found')"; fi
done

# The installed bundles describe themselves as the built ones do (the format line aside).
for pair in "$vst3|$artefacts/VST3/Corvel Compressor.vst3" "$lv2|$artefacts/LV2/Corvel Compressor.lv2"; do
  installed=${pair%%|*} built=${pair#*|}
  "$host" info "$installed" > "$work/installed.txt" || fail "the host cannot load $installed"
  "$host" info "$built" > "$work/built.txt" || fail "the host cannot load $built"
  diff -u "$work/built.txt" "$work/installed.txt" || fail "$installed differs from $built"
  echo "loaded: $installed ($(grep -c '^parameter ' "$work/installed.txt") parameters)"
done

"$host" demo-signal "$work/in.wav" --seconds 1 >/dev/null
for bundle in "$vst3" "$lv2"; do
  "$host" render "$bundle" "$work/in.wav" "$work/out.wav" --set "Style=Glue" --set "Threshold=-30 dB" >/dev/null ||
    fail "cannot render through $bundle"
done
echo "package check: passed"
