#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then a clang Release build (built, not
# run: packagers' builds must compile), then the fuzz targets: a clang build in build-fuzz through
# CMake (fuzz/build.sh), each target run briefly, then the Debian packages and a game-only build
# in build-packages (scripts/check-packages.sh). Warnings are errors.
# OpenGL tests run on SDL's offscreen driver; tests that drive a real window use the Xvfb server
# started here (HELIXMERE_XVFB_DISPLAY).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
./scripts/install-deps.sh test

jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy

xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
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

run_ctest() {  # build dir, extra ctest args
  local dir=$1; shift
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "$@"
}
# Tests that drive windows on the one Xvfb server share its pointer and keyboard: one at a time.
run_xvfb_ctest() {  # build dir
  ctest --test-dir "$1" --output-on-failure -j 1 --timeout 600 -R 'Xvfb' --no-tests=ignore
}

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  -DHELIXMERE_BENCH=ON -DHELIXMERE_WERROR=ON -DHELIXMERE_SERVER=ON -DHELIXMERE_TOOLS=ON >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
run_ctest build -E 'Xvfb'
run_xvfb_ctest build

echo "== sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHELIXMERE_SANITIZE=ON \
  -DBUILD_TESTING=ON -DHELIXMERE_BENCH=OFF -DHELIXMERE_WERROR=ON -DHELIXMERE_SERVER=ON -DHELIXMERE_TOOLS=ON >/dev/null
cmake --build build-asan -j "$jobs"
echo "== sanitizer tests"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Mesa and libdbus leak inside GL set-up in ways that cannot be suppressed by name.
ASAN_OPTIONS=detect_leaks=1 run_ctest build-asan -E '^Gl|Xvfb'
ASAN_OPTIONS=detect_leaks=0 run_ctest build-asan -R '^Gl' -E 'Xvfb' --no-tests=ignore
ASAN_OPTIONS=detect_leaks=0 run_xvfb_ctest build-asan

echo "== clang release build"
CC=clang CXX=clang++ cmake -S . -B build-clang-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=ON -DHELIXMERE_BENCH=ON -DHELIXMERE_WERROR=ON -DHELIXMERE_SERVER=ON -DHELIXMERE_TOOLS=ON >/dev/null
cmake --build build-clang-release -j "$jobs"

echo "== fuzz targets (clang build in build-fuzz, each run briefly)"
fuzz/build.sh "$root/build-fuzz" "${HELIXMERE_FUZZ_SECONDS:-20}"
echo "== packaging: Debian packages, lintian, installed packages and autopkgtest (as root), game-only build"
scripts/check-packages.sh "$root/build-packages"
echo "== all tests passed"
