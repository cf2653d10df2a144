# Shared by scripts/windows: cross-builds libpng and libjpeg for MinGW from Debian's source
# packages. Debian ships only zlib for MinGW; JUCE's image loaders need the other two.
# Sources are pinned (version and .dsc checksum; apt checks the signed index and the .dsc
# checks the tarballs) and cached in the build folder; builds are skipped when already done.

# The bookworm point release's versions: the security archive is not reachable everywhere.
windows_dep_sources=(
  "libpng1.6=1.6.39-2+deb12u5 7b86211030a34deb6b0a2cd7e1d9db0fe92443fd30cab537fb89b1e7f7c9f188"
  "libjpeg-turbo=1:2.1.5-2 d718ead0dfbcbc8523665c02a7f7152e31039ded641d022868722623bb3b486d"
)

# usage: fetch_windows_dep_sources CACHE_DIR
fetch_windows_dep_sources() {
  local cache=$1 apt_dir=$1/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$cache/src"
  local apt_opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
                  -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir" -o APT::Sandbox::User=root)
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    > "$apt_dir/sources.list"
  local updated=0 entry spec sum name version dsc
  for entry in "${windows_dep_sources[@]}"; do
    spec=${entry% *} sum=${entry#* }
    name=${spec%%=*} version=${spec#*=}
    dsc="$cache/src/${name}_${version#*:}.dsc"
    if [ ! -f "$dsc" ]; then
      if [ $updated -eq 0 ]; then apt-get "${apt_opts[@]}" update -qq; updated=1; fi
      (cd "$cache/src" && apt-get "${apt_opts[@]}" source --download-only -qq "$spec") || {
        echo "windows: cannot fetch the source package $spec from Debian; if the archive dropped" \
             "that version, pin the current one in scripts/lib/windows-deps.sh" >&2
        return 1
      }
    fi
    if ! echo "$sum  $dsc" | sha256sum --check --quiet; then
      echo "windows: $dsc does not match its pinned checksum" >&2
      return 1
    fi
  done
}

# usage: unpack_windows_dep CACHE_DIR NAME VERSION -> prints the unpacked folder
unpack_windows_dep() {
  local cache=$1 name=$2 version=$3
  # The upstream version: no epoch, no Debian revision.
  local upstream=${version#*:}
  local dir="$cache/src/$name-${upstream%-*}"
  if [ ! -d "$dir" ]; then
    (cd "$cache/src" && dpkg-source --no-check -x "${name}_${version#*:}.dsc" "$dir" >/dev/null)
  fi
  echo "$dir"
}

# usage: build_windows_deps CACHE_DIR PREFIX TOOLCHAIN_FILE
build_windows_deps() {
  local cache=$1 prefix=$2 toolchain=$3
  [ -f "$prefix/.deps-done" ] && return 0
  fetch_windows_dep_sources "$cache"
  local jpeg png
  jpeg=$(unpack_windows_dep "$cache" libjpeg-turbo 1:2.1.5-2)
  png=$(unpack_windows_dep "$cache" libpng1.6 1.6.39-2+deb12u5)
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain"
                -DCORVEL_MINGW_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix")

  echo "== build libjpeg-turbo for Windows"
  # No SIMD: it needs an assembler, and the plug-in decodes no JPEG on the audio path.
  cmake -S "$jpeg" -B "$cache/build-jpeg" "${common[@]}" -Wno-dev -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF >/dev/null
  flock /tmp/corvel-build.lock cmake --build "$cache/build-jpeg" --parallel "$(build_jobs)" --target install >/dev/null
  # JUCE's loader asks for the library's internals (JPEG_INTERNALS), which are not installed.
  install -m 644 "$jpeg/jpegint.h" "$prefix/include/"
  # jconfig.h leaves `boolean` out when the Windows headers came first, but JUCE includes the
  # library inside a namespace and looks for it there; the same typedef again is harmless.
  sed -i '/#ifndef __RPCNDR_H__/{n;s/.*/typedef unsigned char boolean;/;n;s/.*//}' "$prefix/include/jconfig.h"
  sed -i 's/^#ifndef __RPCNDR_H__.*$//' "$prefix/include/jconfig.h"

  echo "== build libpng for Windows"
  cmake -S "$png" -B "$cache/build-png" "${common[@]}" -Wno-dev -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF >/dev/null
  flock /tmp/corvel-build.lock cmake --build "$cache/build-png" --parallel "$(build_jobs)" --target install >/dev/null

  touch "$prefix/.deps-done"
}
