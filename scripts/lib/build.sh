# Shared by the scripts: configure and build one build folder with ccache and Ninja.
# usage: configure_and_build FOLDER BUILD_TYPE [extra cmake arguments...]

configure_and_build() {
  local folder=$1 type=$2
  shift 2
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/corvel-ccache}
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
    # Debian's JUCE and the sources sit at fixed paths; let clones in other folders share hits.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    export CCACHE_NOHASHDIR=true
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  echo "== configure $folder ($type)"
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@" >/dev/null
  echo "== build $folder"
  cmake --build "$folder" --parallel 2
}
