#!/usr/bin/env bash
# Installs the Debian packages a task needs, only the missing ones, after saying which and why.
#   scripts/install-deps.sh run    build and play the game alone (what ./run.sh needs)
#   scripts/install-deps.sh build  the above, plus what the ranking server and the developer
#                                  tools need (a full build without tests)
#   scripts/install-deps.sh test   all of it, plus the test, benchmark and packaging tools (./test.sh)
#   scripts/install-deps.sh --list TASK   print the packages of TASK and exit
# On a system without apt-get it names the packages and stops without installing anything.
set -euo pipefail

usage() { echo "usage: scripts/install-deps.sh [--list] run|build|test" >&2; exit 2; }

list_only=0
if [ "${1:-}" = "--list" ]; then list_only=1; shift; fi
task="${1:-}"
[ $# -eq 1 ] || usage

# Each group: the reason shown before installing, then its packages.
build_why="to configure and build the game"
build=(build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libegl-dev libgl-dev
  libstb-dev libimgui-dev libfreetype-dev libfontconfig-dev zlib1g-dev)
play_why="fonts for the menus and dialogs, the General MIDI soundfont for the music, xdg-open for the menu's web pages"
play=(fonts-liberation fonts-ipafont-gothic timgm6mb-soundfont xdg-utils)
extra_why="to build the ranking server (HTTP, SQLite, PostgreSQL client) and the asset generator (MIDI, WAVE)"
extra=(libmicrohttpd-dev libpq-dev libsqlite3-dev libsmf-dev libsndfile1-dev)
test_why="to build and run the tests, benchmarks and fuzz targets (GoogleTest, Google Benchmark, clang, ccache for rebuilds, Xvfb, xdotool and openbox for window tests, validators for the installed files and man pages, the PostgreSQL server for the ranking store tests, Chromium for the ranking page's browser tests)"
test=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev ccache
  xvfb xauth xdotool desktop-file-utils appstream groff-base postgresql chromium openbox)
package_why="to build the Debian packages and check them (dpkg-buildpackage, debhelper, lintian) and the ranking server's systemd unit"
package=(dpkg-dev debhelper lintian fakeroot systemd)

case "$task" in
  run) groups=(build play) ;;
  build) groups=(build play extra) ;;
  test) groups=(build play extra test package) ;;
  *) usage ;;
esac

if [ "$list_only" -eq 1 ]; then
  for g in "${groups[@]}"; do eval "printf '%s\n' \"\${${g}[@]}\""; done
  exit 0
fi

if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
  echo "install-deps.sh: this system has no apt-get; install these packages (Debian 12 names) by hand:" >&2
  for g in "${groups[@]}"; do
    eval "why=\$${g}_why; pkgs=(\"\${${g}[@]}\")"
    echo "  $why:" >&2
    echo "    ${pkgs[*]}" >&2
  done
  echo "then run the plain cmake steps in README.md (\"Build and install by hand\")." >&2
  exit 1
fi

missing=()
for g in "${groups[@]}"; do
  eval "why=\$${g}_why; pkgs=(\"\${${g}[@]}\")"
  need=()
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
  done
  if [ ${#need[@]} -gt 0 ]; then
    echo "install-deps.sh: will install ${need[*]} ($why)"
    missing+=("${need[@]}")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps.sh: not root and no sudo; install as root: apt-get install ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# A failed index update is not fatal (offline mirrors); a failed install is.
"${sudo_cmd[@]}" apt-get update -qq || echo "install-deps.sh: apt-get update failed; trying the current package lists" >&2
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
