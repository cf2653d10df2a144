# Shared by the scripts: configure a build folder (Ninja, ccache) and build targets in it.

use_ccache() {
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/corvel-ccache}
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
    # Clones in other folders (CI) share hits: paths are hashed relative to the clone.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    export CCACHE_NOHASHDIR=true
    # Precompiled headers: their macros and timestamps must not keep the objects from hitting.
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
    echo "-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  fi
}

# The number of parallel jobs: the machine's cores, bounded by its memory (a JUCE unit under the
# sanitizers takes up to about 1.5 GB), never fewer than two. CORVEL_JOBS overrides it.
build_jobs() {
  if [ -n "${CORVEL_JOBS:-}" ]; then
    echo "$CORVEL_JOBS"
    return
  fi
  local cores avail_kb by_memory
  cores=$(nproc 2>/dev/null || echo 2)
  avail_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null)
  by_memory=$(( ${avail_kb:-0} / (1536 * 1024) ))
  [ "$by_memory" -lt "$cores" ] && cores=$by_memory
  [ "$cores" -lt 2 ] && cores=2
  echo "$cores"
}

# usage: configure FOLDER BUILD_TYPE [cmake arguments...]
configure() {
  local folder=$1 type=$2
  shift 2
  echo "== configure $folder ($type)"
  # shellcheck disable=SC2046
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE="$type" $(use_ccache) "$@" >/dev/null
}

# usage: build FOLDER [targets...]
build() {
  local folder=$1
  shift
  use_ccache >/dev/null
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  echo "== build $folder $*"
  cmake --build "$folder" --parallel "$(build_jobs)" "${targets[@]}"
}

# usage: configure_asan
# The AddressSanitizer and UBSan build (build-asan) holds the unit tests and the libFuzzer
# harnesses: clang, everything instrumented for coverage as well, so JUCE compiles once for both.
configure_asan() {
  CC=clang CXX=clang++ configure build-asan RelWithDebInfo -DBUILD_TESTING=ON -DCORVEL_BENCHMARKS=OFF \
    -DCORVEL_SANITIZE=ON -DCORVEL_FUZZ=ON
}
