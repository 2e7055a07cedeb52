#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then a clang Release build (built, not
# run: packagers' builds must compile), then the fuzz targets, built in that clang tree and each
# run briefly, then the Debian packages and a game-only build in build-packages
# (scripts/check-packages.sh). Warnings are errors. The trees are the presets of CMakePresets.json.
# The sanitizer tree builds while the normal tree's window tests run (in the background, at the
# lowest priority).
#   ./test.sh           everything
#   ./test.sh --quick   the inner loop: the normal tree only, its unit and OpenGL tests
# Where a test may run is its ctest label (tests/CMakeLists.txt): `unit`, `gl` (SDL's offscreen
# driver) and `xvfb` (the Xvfb server started here, HELIXMERE_XVFB_DISPLAY; one at a time).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

quick=0
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  -h | --help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "test.sh: unknown option $1 (use --quick, or nothing)" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "test.sh: one option at most" >&2; exit 2; }

./scripts/install-deps.sh test

jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
# Rebuilds of the same sources (a second run, or a tree configured again) come from ccache.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

configure() {  # preset
  cmake --preset "$1" "${launcher[@]}" >/dev/null
}
run_ctest() {  # build dir, extra ctest args
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 --no-tests=error "$@"
}

echo "== layout of the changed C++ files (.clang-format)"
scripts/check-format.sh

echo "== build"
configure dev
cmake --build --preset dev -j "$jobs"
if [ "$quick" -eq 1 ]; then
  echo "== tests (quick: unit and OpenGL)"
  run_ctest build -L 'unit|gl'
  echo "== quick tests passed"
  exit 0
fi

xvfb_pid=
wm_pid=
build_pid=
cleanup() {
  [ -n "$build_pid" ] && kill -- "-$build_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  return 0
}
# The window tests mostly wait on a game playing in real time: the next tree builds meanwhile,
# in the background at the lowest priority (its own process group, its output in its log), so
# that the windows still get the processor whenever they want it.
start_build() {  # preset
  echo "== $1 build (in the background while the window tests run; log in build-$1/background.log)"
  configure "$1"
  set -m
  nice -n 19 cmake --build --preset "$1" -j "$jobs" >"$root/build-$1/background.log" 2>&1 &
  build_pid=$!
  set +m
}
finish_build() {  # preset
  local status=0
  wait "$build_pid" || status=$?
  build_pid=
  if [ "$status" -ne 0 ]; then
    cat "$root/build-$1/background.log" >&2
    echo "test.sh: the $1 build failed (above)" >&2
    exit 1
  fi
  echo "== $1 build done: $(tail -n 1 "$root/build-$1/background.log")"
}
trap cleanup EXIT
for n in $(seq 90 130); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export HELIXMERE_XVFB_DISPLAY=":$n"
    break
  fi
done
[ -n "$xvfb_pid" ] || { echo "test.sh: could not start Xvfb" >&2; exit 1; }

echo "== tests"
run_ctest build -L 'unit|gl'
start_build asan
# Windows on the one Xvfb server share its pointer and keyboard: RESOURCE_LOCK xvfb runs them
# one at a time, apart from the rest so that a loaded machine does not starve their key timing.
run_ctest build -L xvfb
# A desktop has a window manager, which moves, sizes and decorates windows and takes part in
# full screen: the window layer's tests again under openbox on the same server.
if command -v openbox >/dev/null; then
  echo "== window tests under a window manager (openbox)"
  DISPLAY=$HELIXMERE_XVFB_DISPLAY openbox >/dev/null 2>&1 &
  wm_pid=$!
  sleep 1
  run_ctest build -L xvfb -L window
  kill "$wm_pid" 2>/dev/null || true
  wm_pid=
fi

finish_build asan
echo "== sanitizer tests"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Mesa and libdbus leak inside GL set-up in ways that cannot be suppressed by name.
ASAN_OPTIONS=detect_leaks=1 run_ctest build-asan -L unit
ASAN_OPTIONS=detect_leaks=0 run_ctest build-asan -L gl
# The sanitizer build's games run slowly enough that a build beside them costs their window
# tests frames they count on: the clang tree builds after them.
ASAN_OPTIONS=detect_leaks=0 run_ctest build-asan -L xvfb

echo "== clang release build"
configure clang-release
cmake --build --preset clang-release -j "$jobs"

echo "== golden trace from the clang Release build (the GCC builds checked it above)"
run_ctest build-clang-release -L replay

echo "== fuzz targets (built in the clang tree, each run briefly)"
fuzz/build.sh "$root/build-clang-release" "${HELIXMERE_FUZZ_SECONDS:-20}"
echo "== packaging: Debian packages, lintian, installed packages and autopkgtest (as root), game-only build"
scripts/check-packages.sh "$root/build-packages"
echo "== all tests passed"
