# Shared by scripts/test and scripts/demo: install what is missing, build, run an X server.
# QUARRY_BUILD names the build folder (build/ by default) and QUARRY_JOBS how many compiles
# run at once (one a core by default).
# Sourced, not run.

QUARRY_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUARRY_BUILD=${QUARRY_BUILD:-$QUARRY_ROOT/build}

QUARRY_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libsdl2-dev libgl-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libfreetype-dev libfontconfig-dev fontconfig fonts-liberation2
  libboost-dev libgtest-dev googletest libbenchmark-dev libpolyclipping-dev
  xvfb xauth x11-utils imagemagick
  # The X server's core fonts: the message boxes draw their text with them (without them no
  # box shows, and the tests of a box's size and of a run that must not wait cannot see one).
  xfonts-base
  libx11-dev libxtst-dev libxcb1-dev
  libjpeg-turbo-progs
  # A file replaced by a new one keeps its access list and extended attributes.
  libacl1-dev libattr1-dev
  # A test regenerates the plotting kernel's glyph tables from this font data.
  hershey-fonts-data
)
# Only scripts/test needs these (tovrmlx3d checks the VRML files the viewer writes).
QUARRY_TEST_PACKAGES=(view3dscene)
# Only scripts/fuzz needs these (clang with libFuzzer and the sanitizer runtimes).
QUARRY_FUZZ_PACKAGES=(clang libclang-rt-dev)

# Installs what is missing of the given packages (default: QUARRY_PACKAGES).
quarry_install_missing() {
  local missing=() package wanted=("${QUARRY_PACKAGES[@]}")
  [ $# -gt 0 ] && wanted=("$@")
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

quarry_build() {
  export CCACHE_BASEDIR="$QUARRY_ROOT"
  export CCACHE_NOHASHDIR=1
  if [ ! -f "$QUARRY_BUILD/build.ninja" ]; then
    cmake -S "$QUARRY_ROOT" -B "$QUARRY_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo || return 1
  fi
  cmake --build "$QUARRY_BUILD" -j "${QUARRY_JOBS:-$(nproc)}" || return 1
}

# Builds the quarry program alone with AddressSanitizer and UndefinedBehaviorSanitizer into
# the build folder's sibling <build>-sanitize, where a test of the run starts it. Not
# optimised, and with line tables only: the reports name their lines, and the build stays
# short (the test only starts the program, draws and ends it).
quarry_build_sanitized() {
  export CCACHE_BASEDIR="$QUARRY_ROOT"
  export CCACHE_NOHASHDIR=1
  local folder="${QUARRY_BUILD}-sanitize"
  if [ ! -f "$folder/build.ninja" ]; then
    cmake -S "$QUARRY_ROOT" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -g1" \
      -DQUARRY_SANITIZE=ON -DQUARRY_BENCH=OFF >/dev/null || return 1
  fi
  cmake --build "$folder" -j "$(nproc)" --target quarry || return 1
}

# The arguments scripts/demo starts the viewer with, for the demo KIND ("", terrain, grid or
# --sync) of the data in DIR, into the array DEMO_FILES. Every file name is one whole argument
# (or the rest of one -v setting), so that any folder name works: a blank, a quote, an
# apostrophe or an accent.
quarry_demo_files() {
  local kind=$1 dir=$2
  DEMO_FILES=()
  case "$kind" in
    "")
      if [ "${QUARRY_DEMO_SCRIPT:-0}" = 1 ] && [ -f "$dir/demo.script" ]; then
        DEMO_FILES+=("$dir/demo.script")
      # The model with its two wells; demo.vue names the dozen wells of demo-wells.pdat as its
      # data file, so they load with the view. With its annotation on top and the screen
      # annotation over the window. The model is a whole argument and each further file the
      # rest of a -v setting, both taken whole: a group's quotes could not carry a folder
      # whose name holds an apostrophe.
      elif [ -f "$dir/demo.bwd" ]; then
        DEMO_FILES+=("$dir/demo.faces"
                     -v "bwdfile $dir/demo.bwd" -v "bwdon 1"
                     -v "annotationfile $dir/demo.ann" -v "annotation 1"
                     -v "screenannfile $dir/demo.sann" -v "screenann 1")
      elif [ -f "$dir/demo.faces" ]; then
        DEMO_FILES+=("$dir/demo.faces")
      fi
      ;;
    terrain) DEMO_FILES+=("$dir/demo-terrain.2grd") ;;
    grid) DEMO_FILES+=("$dir/demo.3grd") ;;
    --sync) DEMO_FILES+=("$dir/demo.faces") ;;
  esac
}

# Starts Xvfb on a display the server picks itself (-displayfd, so that two runs on one machine
# never take the same number and then talk to one server without a word) at the screen size
# given (WIDTHxHEIGHTxDEPTH, 1280x1024x24 when none is) and exports DISPLAY. Each call starts
# one more server; the last one started is DISPLAY, and quarry_stop_xvfb stops them all.
QUARRY_XVFB_PIDS=()
quarry_start_xvfb() {
  local size=${1:-1280x1024x24}
  # Mesa and SDL want a private runtime directory; a bare root shell has none.
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$(mktemp -d /tmp/quarry-runtime.XXXXXX)
    chmod 700 "$XDG_RUNTIME_DIR"
  fi
  local answer
  answer=$(mktemp /tmp/quarry-xvfb.XXXXXX) || return 1
  # The server writes its display number and a line break once it takes connections.
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp +extension GLX 3>"$answer" >/dev/null 2>&1 &
  local pid=$!
  QUARRY_XVFB_PIDS+=("$pid")
  local tries=0 number=""
  until [ -n "$number" ]; do
    if [ "$(tail -c 1 "$answer" 2>/dev/null | od -An -c | tr -d ' ')" = '\n' ]; then
      number=$(tr -dc '0-9' <"$answer")
    fi
    [ -n "$number" ] && break
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 "$pid" 2>/dev/null; then
      rm -f "$answer"
      echo "Xvfb did not start at $size" >&2
      return 1
    fi
    sleep 0.05
  done
  rm -f "$answer"
  export DISPLAY=":$number"
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "Xvfb on $DISPLAY at $size does not answer" >&2
    return 1
  fi
}

quarry_stop_xvfb() {
  local pid
  for pid in "${QUARRY_XVFB_PIDS[@]}"; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  QUARRY_XVFB_PIDS=()
}

# Starts COUNT X servers at SIZE (quarry_start_xvfb, COUNT 2 when not given) and writes the
# resource file that lets ctest give each test that draws a server of its own (see
# quarry_ctest_on_servers): the tests labelled "gl" ask for one "xserver", and
# tests/support/test_display.cpp points DISPLAY at the one ctest gives. Two tests that draw
# then run at once, each on its own screen, pointer and focus.
quarry_start_test_xservers() {
  local size=$1 file=$2 count=${3:-2} i entries=""
  for ((i = 0; i < count; i++)); do
    quarry_start_xvfb "$size" || return 1
    [ -n "$entries" ] && entries+=", "
    entries+="{\"id\": \"x${DISPLAY#:}\", \"slots\": 1}"
  done
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"xserver": [%s]}]}\n' "$entries" >"$file"
}

# Runs ctest with ARGS, handing out the X servers that FILE (written by
# quarry_start_test_xservers) lists; the option is ctest's own name for its resource file.
quarry_ctest_on_servers() {
  local file=$1
  shift
  ctest --resource-spec-file "$file" "$@"
}
